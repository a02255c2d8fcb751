#pragma once

// Inputs of many propellers for the import and check scale measurements: a test-stand CSV,
// a UIUC volume export and the maker's tables (a file each) of n distinct propellers with a
// few points each. Every size is
// its own ("4.01x2.37"), so nothing merges and every propeller becomes a catalogue entry.

#include <cstddef>
#include <string>

namespace quorrin::bench {

// The diameter and pitch of propeller i, in hundredths of an inch: diameters from 4 in up,
// 1,000 pitches from 2 in to each.
inline std::string scale_size(std::size_t i) {
    const auto hundredths = [](std::size_t h) {
        std::string digits = std::to_string(h / 100) + ".";
        const std::size_t rest = h % 100;
        return digits + (rest < 10 ? "0" : "") + std::to_string(rest);
    };
    return hundredths(400 + i / 1000) + "x" + hundredths(200 + i % 1000);
}

// n propellers of the given number of points each (airspeeds 10, 11, ... m/s at one speed).
inline std::string stand_csv_of(std::size_t propellers, std::size_t points = 3) {
    std::string text = "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N\xC2\xB7m)\n";
    text.reserve(propellers * points * 30);
    for (std::size_t i = 0; i < propellers; ++i) {
        const std::string size = scale_size(i);
        for (std::size_t k = 0; k < points; ++k) {
            text += size + "," + std::to_string(10 + k) + ",6000," + std::to_string(5 - 0.1 * k) +
                    ",0.2\n";
        }
    }
    return text;
}

inline std::string volume_csv_of(std::size_t propellers, std::size_t points = 3) {
    std::string text = "PropName,BladeName,Family,B,D,P,J,N,CT,CP,eta\n";
    text.reserve(propellers * points * 70);
    for (std::size_t i = 0; i < propellers; ++i) {
        const std::string name = "zz " + scale_size(i);
        const std::string head = name + " - 2," + name + ",zz,2,0,0,";
        for (std::size_t k = 0; k < points; ++k) {
            text += head + std::to_string(0.21 + 0.05 * k) + ",5000.0,0.100,0.058," +
                    std::to_string(0.362 + 0.01 * k) + "\n";
        }
    }
    return text;
}

// A maker's performance table of propeller i, of the fewest columns the layout needs: one
// block at 6000 RPM of the given number of points.
inline std::string apc_table_of(std::size_t i, std::size_t points = 3) {
    std::string text = scale_size(i) + "\nPROP RPM = 6000\nV J Pe PWR\n(mph) (Adv_Ratio) - (W)\n";
    for (std::size_t k = 0; k < points; ++k) {
        text += std::to_string(10 + k) + ".0 0." + std::to_string(10 + k) + " 0." +
                std::to_string(50 + k) + " " + std::to_string(100 + 5 * k) + "\n";
    }
    return text;
}

}  // namespace quorrin::bench
