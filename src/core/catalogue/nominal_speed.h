#pragma once

#include <cstddef>
#include <span>

namespace quorrin {

// A catalogue block runs nominal speed by nominal speed: measurements whose RPM lies within
// this fraction above the lowest RPM of a nominal speed belong to it (a test stand holds a
// set speed only so closely).
inline constexpr double nominal_speed_band = 0.025;

// Whether rpm belongs to the nominal speed whose lowest RPM is lowest. A not-a-number on
// either side counts as within, so that it never opens a nominal speed of its own.
constexpr bool within_nominal_speed(double lowest, double rpm) {
    return !(rpm > lowest * (1 + nominal_speed_band));
}

// One past the last row r >= first of rpm_ascending whose RPM is within the nominal speed
// that opens at row first (rpm_ascending[first] its lowest RPM); first itself when first
// is at or past the end. Allocation-free.
constexpr std::size_t nominal_speed_band_end(std::span<const double> rpm_ascending,
                                             std::size_t first) {
    if (first >= rpm_ascending.size()) {
        return first;
    }
    const double lowest = rpm_ascending[first];
    std::size_t end = first + 1;
    while (end < rpm_ascending.size() && within_nominal_speed(lowest, rpm_ascending[end])) {
        ++end;
    }
    return end;
}

}  // namespace quorrin
