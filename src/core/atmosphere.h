#pragma once

namespace quorrin {

// The International Standard Atmosphere from sea level to the top of the lower
// stratosphere: a troposphere whose temperature falls 0.0065 K a metre from 288.15 K and
// 101,325 Pa at sea level up to 11,000 m, then an isothermal layer at 216.65 K up to
// 20,000 m. Altitudes are geopotential metres.
namespace isa {
constexpr double R = 287.05287;          // J/(kg K), specific gas constant of dry air
constexpr double g0 = 9.80665;           // m/s^2
constexpr double T0 = 288.15;            // K at sea level
constexpr double p0 = 101325.0;          // Pa at sea level
constexpr double lapse = 0.0065;         // K/m in the troposphere
constexpr double tropopause = 11000.0;   // m
constexpr double ceiling = 20000.0;      // m, top of the isothermal layer
constexpr double zero_celsius = 273.15;  // K
}  // namespace isa

// Standard temperature (K), pressure (Pa) and density (kg/m^3) at an altitude.
// Throw std::out_of_range for an altitude outside 0 to 20,000 m (or not a number).
double isa_temperature(double altitude);
double isa_pressure(double altitude);
double isa_density(double altitude);

// The density of air at the standard pressure of the altitude but at the given actual
// temperature in degrees Celsius. Throws std::out_of_range as above, and
// std::invalid_argument for a temperature that is not above absolute zero.
double density_at_temperature(double altitude, double celsius);

}  // namespace quorrin
