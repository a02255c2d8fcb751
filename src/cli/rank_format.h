#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "core/selection/answer_table.h"

namespace quorrin::cli {

// What the command adds to an answer's header lines: where the density came from, whether
// a filter was given and where the motors and the supply came from.
struct RankHeading {
    std::optional<double> density;  // the density of --density or --altitude, if given
    std::string density_origin;     // how it was found ("standard atmosphere at 1000 m")
    bool filtered = false;          // a filter was given: the header says how many it left out
    std::string motor_source;       // the motor list's file; empty for --motor
    std::string supply_origin;      // "3 cells of 3.7 V"; empty for --voltage
    std::string mission_source;     // the mission's file; empty without one
};

// Each writes the first `rows` rows of the table (all when fewer) as it formats them,
// one row at a time, so that the output of millions of rows needs no more memory than
// one row.

// Aligned columns under header lines that state the catalogue, the design point(s), the
// density, the filter and the order's counts; numbers rounded to three decimals. A row
// without a result ends in its reason.
void write_rank_table(std::ostream& out, const selection::AnswerTable& table,
                      const RankHeading& heading, std::size_t rows);

// The csv columns of the table; numbers as shortest round-trip texts, empty where there is
// none.
void write_rank_csv(std::ostream& out, const selection::AnswerTable& table, std::size_t rows);

// One JSON document: the catalogue, the density, the points, how many the filter left out,
// and the rows as objects of the table's JSON keys.
void write_rank_json(std::ostream& out, const selection::AnswerTable& table,
                     const RankHeading& heading, std::size_t rows);

}  // namespace quorrin::cli
