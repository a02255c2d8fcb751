#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/ranking.h"

namespace quorrin::cli {

// What the rank command prints: the ranking of a catalogue and what it was made from.
struct RankReport {
    std::string catalogue;           // the workbook's path as given
    std::vector<std::string> names;  // one per propeller, catalogue order
    // The SOURCE sheet's text per propeller, catalogue order; empty when the book has none.
    std::vector<std::string> sources;
    const Ranking* ranking = nullptr;
    std::optional<double> density;  // the density of --density or --altitude, if given
    std::string density_origin;     // how it was found ("standard atmosphere at 1000 m")
    MatchWindow window;
    std::size_t rows = 0;      // how many of the ranking's first propellers to print
    bool filtered = false;     // a filter was given: the header says how many it left out
    std::size_t left_out = 0;  // propellers the filters left out of the ranking's order
};

// Aligned columns under header lines that state the catalogue, the design point(s), the
// density and the window. Velocity, thrust and distance are rounded to three decimals.
void write_table(std::ostream& out, const RankReport& report);

// rank,name,efficiency,rpm,torque,velocity,thrust,distance,within (each per-point column
// with a suffix _1, _2, ... for several design points). Efficiency, rpm and torque are the
// window's texts; velocity, thrust and distance shortest round-trip texts.
void write_csv(std::ostream& out, const RankReport& report);

// The same rows as one JSON document: efficiency, rpm and torque as the window's texts
// (strings), velocity, thrust and distance as numbers, and the unrounded numbers of all six
// under "values"; each propeller's "source" is its SOURCE text, null when the book has none.
void write_json(std::ostream& out, const RankReport& report);

}  // namespace quorrin::cli
