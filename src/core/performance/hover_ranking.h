#pragma once

#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/performance/design_ranking.h"
#include "core/performance/drive_ranking.h"
#include "core/performance/motor.h"

namespace quorrin {

// Every propeller of a catalogue by its hover answer (core/performance/hover.h) at each
// design point, whose thrust is one rotor's and whose airspeed is 0.
//
// Order: first the propellers within their static data (measured or computed) at every
// point, then those with an answer at every point (some extrapolated), each group by its
// score, the highest (or, with Score::mean, the mean) shaft power over the points, lowest
// first; then those with none at some point. Ties keep catalogue order. The ranking's
// scores are these powers.
DesignRanking rank_by_hover(const PropTables& tables, const std::vector<DesignPoint>& points,
                            const DesignRankingOptions& options = {});

// Every pair of a propeller of the hover ranking's order and a motor at its first point,
// rotors such drives on the supply (core/performance/hover_drive.h), and their order.
//
// Order: pairs without a hover answer last; before them feasible before infeasible; within
// each, within the static data before extrapolated; within each by the power the supply
// delivers to all the rotors, lowest first. Ties keep catalogue order, then the motors'
// order. With a source each pair's static thrust at full throttle is kept (per rotor),
// not-a-number where it has none. Throws std::length_error as check_drive_pairs does.
DriveRanking rank_hover_drives(const PropTables& tables, const DesignRanking& hover,
                               const std::vector<Motor>& motors, const Supply& supply,
                               std::size_t rotors, const DesignLimits& limits = {},
                               std::size_t most_pairs = max_drive_pairs);

}  // namespace quorrin
