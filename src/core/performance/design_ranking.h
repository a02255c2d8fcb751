#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/performance/design_bands.h"
#include "core/performance/design_condition.h"
#include "core/ranking.h"

namespace quorrin {

// Every propeller of a catalogue at every design point, by the operating point at the
// design condition, and the propellers' order.
//
// Order: first the propellers within the data (measured or computed) at every point, then
// those with an operating point at every point (some extrapolated), each group by its score (the
// lowest, or the mean, efficiency over the points; highest first); then those with none at some
// point. Ties keep catalogue order. With one point the score is the efficiency.
struct DesignRanking {
    std::size_t propellers = 0;
    std::vector<DesignPoint> points;
    std::vector<DesignResult> results;  // propeller-major: results[p * points.size() + k]
    std::vector<double> scores;         // per propeller; not-a-number without a point everywhere
    std::vector<std::size_t> order;     // catalogue indices of the propellers kept, best first
    std::size_t left_out = 0;           // propellers the filter left out of the order

    const DesignResult& result(std::size_t p, std::size_t k) const {
        return results[p * points.size() + k];
    }
    // The worst status of propeller p over the points.
    DesignStatus status(std::size_t p) const;
};

struct DesignRankingOptions {
    Score score = Score::min;
    // An operating point above this RPM counts as none (reason above_max_rpm).
    double max_rpm = std::numeric_limits<double>::infinity();
    // One flag per propeller: false leaves it out of the order; empty keeps every one.
    std::vector<bool> kept;
    // An operating point beyond these counts as none (the solver's limit reasons).
    DesignLimits limits = {};
};

// Ranks the propellers of a catalogue by their speed bands built once (a DesignBands of
// its tables), with one DesignSolver, whose buffers are reused from one propeller to the
// next.
DesignRanking rank_by_design(const DesignBands& bands, const std::vector<DesignPoint>& points,
                             const DesignRankingOptions& options = {});

// The same from the tables, each propeller's bands built as it is ranked. A propeller's
// points count as computed where tables.SOURCE says so.
DesignRanking rank_by_design(const PropTables& tables, const std::vector<DesignPoint>& points,
                             const DesignRankingOptions& options = {});

}  // namespace quorrin
