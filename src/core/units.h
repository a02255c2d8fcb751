#pragma once

// Every unit conversion factor and physical constant the program uses, each defined here
// once. Factors are exact by definition unless a comment says otherwise.
namespace quorrin {

// The catalogue's own units.
constexpr double metres_per_second_per_mph = 0.44704;  // the mile per hour
constexpr double rho_ref = 1.2267287671114326;         // density at which catalogue thrust applies
constexpr double watts_per_horsepower = 745.7;         // the catalogue's horsepower

// Lengths, speeds, forces and temperatures of measurement files.
constexpr double metres_per_inch = 0.0254;
constexpr double metres_per_foot = 0.3048;
constexpr double metres_per_second_per_kmh = 1 / 3.6;
constexpr double metres_per_second_per_knot = 1852.0 / 3600.0;  // the nautical mile per hour
constexpr double standard_gravity = 9.80665;                    // m/s^2, also N per kgf
constexpr double newtons_per_pound_force = 4.4482216152605;
constexpr double zero_celsius = 273.15;  // K
constexpr double seconds_per_minute = 60.0;
constexpr double seconds_per_hour = 3600.0;
constexpr double pascals_per_inch_of_mercury = 3386.389;             // at 0 °C, as barometers read
constexpr double pascals_per_millimetre_of_mercury = 133.322387415;  // the conventional mmHg

// Batteries: capacities in milliamp hours.
constexpr double milliamps_per_amp = 1000.0;

// Specific gas constant of dry air, J/(kg K), as the standard atmosphere takes it.
constexpr double gas_constant_air = 287.05287;
// Ratio of the specific heats of dry air, for the speed of sound sqrt(gamma R T).
constexpr double heat_capacity_ratio_air = 1.4;
// The speed of sound of the standard atmosphere at sea level, m/s (288.15 K), used where a
// design condition gives no temperature or altitude.
constexpr double standard_speed_of_sound = 340.3;

// The International Standard Atmosphere from sea level to the top of the lower
// stratosphere: a troposphere whose temperature falls 0.0065 K a metre from 288.15 K and
// 101,325 Pa at sea level up to 11,000 m, then an isothermal layer up to 20,000 m.
// Altitudes are geopotential metres.
namespace isa {
constexpr double R = gas_constant_air;
constexpr double g0 = standard_gravity;
constexpr double T0 = 288.15;           // K at sea level
constexpr double p0 = 101325.0;         // Pa at sea level
constexpr double lapse = 0.0065;        // K/m in the troposphere
constexpr double tropopause = 11000.0;  // m
constexpr double ceiling = 20000.0;     // m, top of the isothermal layer
}  // namespace isa

}  // namespace quorrin
