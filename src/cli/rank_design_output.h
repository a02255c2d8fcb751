#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/performance/design_ranking.h"
#include "core/performance/drive_ranking.h"
#include "core/performance/motor.h"

namespace quorrin::cli {

// What rank --by design prints: the ranking at the design condition, with or without motors.
struct DesignReport {
    std::string catalogue;           // the workbook's path as given
    std::vector<std::string> names;  // one per propeller, catalogue order
    const DesignRanking* ranking = nullptr;
    std::optional<double> density;  // the density of --density or --altitude, if given
    std::string density_origin;     // how it was found ("standard atmosphere at 1000 m")
    bool filtered = false;          // a filter was given: the header says how many it left out
    std::size_t rows = 0;           // how many of the first propellers (or pairs) to print

    // With motors: the pairs' ranking, the motors, whether they came from a list (a motor
    // column then follows the name) and the supply.
    const DriveRanking* drives = nullptr;
    const std::vector<Motor>* motors = nullptr;
    bool motor_list = false;
    std::string motor_source;  // the list's file, or empty for --motor
    Supply supply;
    std::string supply_origin;  // "3 cells of 3.7 V", empty for --voltage
};

// Aligned columns under header lines that state the catalogue, the design point(s), the
// density, the filter and the motors; numbers rounded to three decimals. A row without an
// operating point ends in its reason.
void write_design_table(std::ostream& out, const DesignReport& report);

// rank,name[,motor],status,efficiency,rpm,power,torque,advance_ratio[,motor columns],reason
// (per-point columns suffixed _1, _2, ... for several points); numbers as shortest
// round-trip texts, empty where there is no operating point.
void write_design_csv(std::ostream& out, const DesignReport& report);

// The same rows as one JSON document: the same keys, numbers as JSON numbers (null where
// there is none), feasible as a boolean.
void write_design_json(std::ostream& out, const DesignReport& report);

}  // namespace quorrin::cli
