#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/performance/design_bands.h"
#include "core/performance/design_ranking.h"
#include "core/performance/motor.h"

namespace quorrin {

// One propeller with one motor.
struct DrivePair {
    std::uint32_t propeller;
    std::uint32_t motor;
};

// Every pair of a kept propeller and a motor at the first design point, and their order.
//
// Order: pairs without an operating point last; before them feasible before infeasible;
// within each, measured before extrapolated; within each, by system efficiency, highest
// first. Ties keep catalogue order, then the motors' order. A pair's figures are
// drive(motors[m], design.result(p, 0), supply), the model being cheaper to run again for
// the pairs shown than to keep for every pair.
//
// With a source, each pair's thrust at full throttle (at the design airspeed and density,
// within the extrapolation limit) is kept, not-a-number where it has none.
struct DriveRanking {
    std::vector<DrivePair> order;  // best first: every pair, or the first ones asked for
    std::size_t pairs = 0;         // every pair ranked, also those not in order
    std::size_t feasible = 0;      // pairs with an operating point that are feasible
    std::size_t motors = 0;
    std::vector<std::uint32_t> propellers;  // the propellers ranked, in catalogue order
    std::vector<double> max_thrust;         // N, per pair: propellers x motors, in that order

    // The full-throttle thrust of a pair of the order; not-a-number without one.
    double max_thrust_of(DrivePair pair) const;
};

// The most pairs ranked at once: 16 bytes of sort key a pair, twice, the order and the
// full-throttle thrust, so about 480 MB at this bound.
constexpr std::size_t max_drive_pairs = 10'000'000;

// Throws std::length_error, naming both counts, when propellers with motors make more than
// most_pairs (at most max_drive_pairs) pairs.
void check_drive_pairs(std::size_t propellers, std::size_t motors,
                       std::size_t most_pairs = max_drive_pairs);

// The propellers' operating points come from the design ranking (one computed per
// propeller, not per pair); the propellers ranked are those in its order. Throws
// std::length_error, naming both counts, for more than most_pairs pairs. With `ordered`
// below the number of pairs, order holds only the first `ordered` pairs of the whole order,
// found without sorting the rest (a window showing the first rows needs no more); every
// pair is still counted and its full-throttle thrust kept.
DriveRanking rank_drives(const PropTables& tables, const DesignRanking& design,
                         const std::vector<Motor>& motors, const Supply& supply,
                         const DesignLimits& limits = {}, std::size_t most_pairs = max_drive_pairs,
                         std::size_t ordered = std::numeric_limits<std::size_t>::max());

// The same over the catalogue's speed bands built once (a DesignBands of its tables), which
// the full-throttle curves then read instead of each propeller's point rows.
DriveRanking rank_drives(const DesignBands& bands, const DesignRanking& design,
                         const std::vector<Motor>& motors, const Supply& supply,
                         const DesignLimits& limits = {}, std::size_t most_pairs = max_drive_pairs,
                         std::size_t ordered = std::numeric_limits<std::size_t>::max());

}  // namespace quorrin
