/*
 * Computes temperature, pressure and density of the standard atmosphere in two layers: temperature
 * falls linearly up to the tropopause and is constant above it, and pressure follows from that.
 * Density always comes from pressure and temperature through air_density, with either the standard
 * temperature or a given one. Functions that take an altitude reject one out of range before
 * computing anything from it.
 */
#include "core/atmosphere.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/number_text.h"

namespace quorrin {

namespace {

void check_altitude(double altitude) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too.
    if (!(altitude >= 0 && altitude <= isa::ceiling)) {
        throw std::out_of_range("altitude " + double_text(altitude) +
                                " m is outside the standard atmosphere's 0 to 20,000 m");
    }
}

}  // namespace

double isa_temperature(double altitude) {
    check_altitude(altitude);
    // Capping the height holds the temperature at its tropopause value for every altitude above.
    const double h = std::min(altitude, isa::tropopause);
    return isa::T0 - isa::lapse * h;
}

double isa_pressure(double altitude) {
    check_altitude(altitude);
    // Hydrostatic balance with the gas law: a power law where the temperature falls
    // linearly, an exponential where it is constant.
    const double exponent = isa::g0 / (isa::lapse * isa::R);
    if (altitude <= isa::tropopause) {
        return isa::p0 * std::pow(isa_temperature(altitude) / isa::T0, exponent);
    }
    const double T11 = isa_temperature(isa::tropopause);
    const double p11 = isa::p0 * std::pow(T11 / isa::T0, exponent);
    // At the tropopause itself the exponential is 1, so this layer starts from p11 and the two
    // formulas join without a step.
    return p11 * std::exp(-isa::g0 * (altitude - isa::tropopause) / (isa::R * T11));
}

double isa_density(double altitude) {
    return air_density(isa_pressure(altitude), isa_temperature(altitude));
}

double density_at_temperature(double altitude, double celsius) {
    // Done first, so a bad altitude is reported before a bad temperature.
    const double pressure = isa_pressure(altitude);
    const double kelvin = celsius + zero_celsius;
    // Refuses zero kelvin, by which air_density would divide, as well as NaN and infinity.
    if (!(kelvin > 0) || !std::isfinite(kelvin)) {
        throw std::invalid_argument("temperature " + double_text(celsius) +
                                    " C is not above absolute zero (-273.15 C)");
    }
    return air_density(pressure, kelvin);
}

double speed_of_sound(double kelvin) {
    if (!(kelvin > 0) || !std::isfinite(kelvin)) {
        // The argument is in kelvin, so it is converted back for a message in Celsius.
        throw std::invalid_argument("temperature " + double_text(kelvin - zero_celsius) +
                                    " C is not above absolute zero (-273.15 C)");
    }
    return std::sqrt(heat_capacity_ratio_air * gas_constant_air * kelvin);
}

}  // namespace quorrin
