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

// An operating point above max_rpm becomes none (reason above_max_rpm), keeping the figures
// the limits judge (beyond, tip_mach) and max_rpm as its limit.
void limit_rpm(DesignResult& result, double max_rpm);

// Which of two scores is the better: the higher (efficiency) or the lower (power).
enum class Better { higher, lower };

// Completes a ranking whose results are filled (propeller-major; none where a propeller was
// not kept): each propeller's score, the worst of figure(result) over the points
// (Score::min) or their mean (Score::mean), not-a-number without an answer everywhere;
// then the order of the propellers options.kept keeps (left_out counts the rest): status
// first (measured and computed alike), then the score (the better first, not-a-number
// last), then catalogue order.
void finish_ranking(DesignRanking& ranking, const DesignRankingOptions& options, Better better,
                    double (*figure)(const DesignResult&));

// Ranks propellers 0 to propellers - 1 with one solver, whose buffers are reused from one
// propeller to the next: prepare(solver, p) for each propeller options.kept keeps,
// solve(solver, point) at each point, limit_rpm, then finish_ranking.
template <typename Solver, typename Prepare, typename Solve>
DesignRanking rank_each(std::size_t propellers, const std::vector<DesignPoint>& points,
                        const DesignRankingOptions& options, Solver& solver, Prepare prepare,
                        Solve solve, Better better, double (*figure)(const DesignResult&)) {
    DesignRanking ranking;
    ranking.propellers = propellers;
    ranking.points = points;
    ranking.results.resize(ranking.propellers * points.size());
    ranking.scores.resize(ranking.propellers);
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        if (!options.kept.empty() && p < options.kept.size() && !options.kept[p]) {
            continue;
        }
        prepare(solver, p);
        for (std::size_t k = 0; k < points.size(); ++k) {
            DesignResult& r = ranking.results[p * points.size() + k];
            r = solve(solver, points[k]);
            limit_rpm(r, options.max_rpm);
        }
    }
    finish_ranking(ranking, options, better, figure);
    return ranking;
}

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
