// Writes the shipped propeller catalogue workbook from the propeller performance model
// (catalogue_model.h): usage `gen_catalogue <out.xlsx>`.
//
// Layout: eight single-column sheets with a header in row 1 and values from row 2.
// "DIAMETER" (inches, numbers) and "PITCH" (inches, text cells), "STARTNUM" and "ENDNUM"
// (1-based, inclusive point rows of each propeller's block) hold one row per propeller;
// "V" (mph), "RPM", "HP" (shaft horsepower) and "EFF" (fraction) one row per point. Each
// propeller's points are one contiguous block ordered by RPM, then airspeed.
//
// The workbook is written by the catalogue writer (core/catalogue/writer.h); the output is
// deterministic: the same program writes the same bytes.

#include "catalogue_model.h"

#include "core/catalogue/prop_tables.h"
#include "core/catalogue/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

using quorrin::catalogue::Performance;
using quorrin::catalogue::Propeller;

using quorrin::metres_per_inch;
using quorrin::metres_per_second_per_mph;
using quorrin::watts_per_horsepower;

// Tip speeds that bound each size's rotational speeds (m/s): from gentle cruise up to
// the speeds where tip Mach numbers near 0.55 make noise and compressibility losses grow.
constexpr double kMinTipSpeed = 85.0;
constexpr double kMaxTipSpeed = 190.0;

struct SizeRange {
    int diameter_in;
    std::vector<const char*> pitches;
};

// The catalogue's propellers, in catalogue order. The first one, a 5 x 4, reaches
// about 1 N at 25 m/s near 16,000 RPM, so the program's default design point has a
// meaningful closest point on it.
const std::vector<SizeRange>& sizes() {
    static const std::vector<SizeRange> list{
        {5, {"4", "4.5", "5"}},    {6, {"3", "4", "5.5"}},   {7, {"4", "5", "6"}},
        {8, {"4", "6", "8"}},      {9, {"4.5", "6", "7.5"}}, {10, {"5", "7", "10"}},
        {11, {"5.5", "7", "8.5"}}, {12, {"6", "8", "10"}},   {13, {"6.5", "8", "10"}},
        {14, {"7", "10", "12"}},   {15, {"8", "10"}},        {16, {"8", "10", "12"}},
        {17, {"8", "10", "12"}},   {18, {"8", "10", "12"}},  {19, {"10", "12"}},
        {20, {"10", "13"}},
    };
    return list;
}

double parse_pitch(const char* text) {
    double value = 0.0;
    const std::string s(text);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) {
        throw std::logic_error("bad pitch text " + s);
    }
    return value;
}

// Rounds to the given number of significant digits, as a measured value would be
// recorded.
double significant(double x, int digits) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, digits);
    if (ec != std::errc()) {
        throw std::logic_error("cannot format a value");
    }
    double out = 0.0;
    std::from_chars(buffer, end, out);
    return out;
}

double round_decimals(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

struct Tables {
    std::vector<double> diameter;
    std::vector<std::string> pitch;
    std::vector<double> startnum, endnum;
    std::vector<double> v_mph, rpm, hp, eff;
};

// Rotational speeds for one size: `count` speeds spread evenly over the tip-speed band,
// rounded to whole hundreds.
std::vector<double> speeds_for(double diameter_in, int count) {
    const double circumference = std::numbers::pi * diameter_in * metres_per_inch;
    const double lo = kMinTipSpeed / circumference * 60.0;
    const double hi = kMaxTipSpeed / circumference * 60.0;
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const double rpm = lo + (hi - lo) * i / (count - 1);
        out.push_back(std::round(rpm / 100.0) * 100.0);
    }
    return out;
}

Tables build() {
    Tables t;
    int index = 0;
    for (const SizeRange& size : sizes()) {
        for (const char* pitch_text : size.pitches) {
            const Propeller prop{static_cast<double>(size.diameter_in), parse_pitch(pitch_text)};
            // 3 to 6 speeds and 16 to 25 airspeeds per speed, varied from propeller to
            // propeller as in a real test campaign.
            const int speed_count = 3 + (index * 7 + 3) % 4;
            const std::vector<double> speeds = speeds_for(prop.diameter_in, speed_count);
            const std::size_t start = t.v_mph.size() + 1;
            for (std::size_t s = 0; s < speeds.size(); ++s) {
                const double rpm = speeds[s];
                const int point_count = 16 + static_cast<int>((index * 3 + s * 5) % 10);
                const double v_zero = quorrin::catalogue::zero_thrust_airspeed(prop, rpm);
                // From a slow climb-out speed up to just short of the windmilling region.
                const double v_lo = 0.06 * v_zero;
                const double v_hi = 0.97 * v_zero;
                for (int k = 0; k < point_count; ++k) {
                    const double v_mph = round_decimals(
                        (v_lo + (v_hi - v_lo) * k / (point_count - 1)) / metres_per_second_per_mph,
                        4);
                    const Performance p =
                        quorrin::catalogue::evaluate(prop, rpm, v_mph * metres_per_second_per_mph);
                    const double hp = significant(p.power_w / watts_per_horsepower, 6);
                    const double eff = significant(p.efficiency, 6);
                    if (!(p.thrust_n > 0.0 && hp > 0.0 && eff > 0.0)) {
                        continue;  // windmilling or braking: not a propulsive point
                    }
                    t.v_mph.push_back(v_mph);
                    t.rpm.push_back(rpm);
                    t.hp.push_back(hp);
                    t.eff.push_back(eff);
                }
            }
            t.diameter.push_back(prop.diameter_in);
            t.pitch.emplace_back(pitch_text);
            t.startnum.push_back(static_cast<double>(start));
            t.endnum.push_back(static_cast<double>(t.v_mph.size()));
            ++index;
        }
    }
    return t;
}

// The tables in the catalogue's own form, for the catalogue writer.
quorrin::PropTables to_prop_tables(const Tables& t) {
    quorrin::PropTables out;
    for (const double d : t.diameter) {
        quorrin::Cell cell;
        cell.kind = quorrin::Cell::Kind::Number;
        cell.number = d;
        out.DIAMETER.push_back(cell);
    }
    for (const std::string& p : t.pitch) {
        quorrin::Cell cell;
        cell.kind = quorrin::Cell::Kind::Text;
        cell.text = p;
        out.PITCH.push_back(cell);
    }
    out.STARTNUM.values = t.startnum;
    out.ENDNUM.values = t.endnum;
    out.V.values = t.v_mph;
    out.RPM.values = t.rpm;
    out.HP.values = t.hp;
    out.EFF.values = t.eff;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.xlsx>\n", argv[0]);
        return 2;
    }
    try {
        const Tables tables = build();
        quorrin::write_catalogue(to_prop_tables(tables), argv[1]);
        std::printf("%s: %zu propellers, %zu points\n", argv[1], tables.diameter.size(),
                    tables.v_mph.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
