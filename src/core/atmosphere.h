#pragma once

#include "core/units.h"

namespace quorrin {

// The International Standard Atmosphere (constants in core/units.h).

// Standard temperature (K), pressure (Pa) and density (kg/m^3) at an altitude.
// Throw std::out_of_range for an altitude outside 0 to 20,000 m (or not a number).
double isa_temperature(double altitude);
double isa_pressure(double altitude);
double isa_density(double altitude);

// The density (kg/m^3) of dry air at a pressure (Pa) and a temperature (K), by the gas law:
// p / (R T). The one formula for every density the program computes.
inline double air_density(double pressure, double kelvin) {
    return pressure / (gas_constant_air * kelvin);
}

// The density of air at the standard pressure of the altitude but at the given actual
// temperature in degrees Celsius. Throws std::out_of_range as above, and
// std::invalid_argument for a temperature that is not above absolute zero.
double density_at_temperature(double altitude, double celsius);

// The speed of sound (m/s) in dry air at a temperature in kelvin, sqrt(gamma R T). Throws
// std::invalid_argument for a temperature that is not above absolute zero.
double speed_of_sound(double kelvin);

}  // namespace quorrin
