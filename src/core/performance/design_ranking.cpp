/*
 * Orders propellers by how well they serve a set of design points. Each rank_by_design overload
 * supplies only its way of preparing a propeller; rank_each then solves and caps every point into
 * one propeller-major result array, and finish_ranking reduces that array to scores and a sorted
 * order. The results must therefore be complete before finish_ranking runs, since both scores and
 * statuses are read from them.
 */
#include "core/performance/design_ranking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/propeller_filter.h"

namespace quorrin {

DesignStatus DesignRanking::status(std::size_t p) const {
    // Starts from the best status, so worse() can only lower it: measured, extrapolated and
    // measured give extrapolated.
    DesignStatus s = DesignStatus::measured;
    for (std::size_t k = 0; k < points.size(); ++k) {
        s = worse(s, result(p, k).status);
    }
    // With no points the loop leaves measured standing, which would claim data that does not
    // exist.
    return points.empty() ? DesignStatus::none : s;
}

void limit_rpm(DesignResult& result, double max_rpm) {
    // An RPM equal to the maximum is kept.
    if (result.status == DesignStatus::none || !(result.rpm > max_rpm)) {
        return;
    }
    // Copied first because the reset below returns every figure to not-a-number, and two of them
    // must survive.
    const DesignResult found = result;
    result = DesignResult{};
    result.reason = DesignReason::above_max_rpm;
    result.beyond = found.beyond;
    result.tip_mach = found.tip_mach;
    result.limit = max_rpm;
}

void finish_ranking(DesignRanking& ranking, const DesignRankingOptions& options, Better better,
                    double (*figure)(const DesignResult&)) {
    const std::size_t points = ranking.points.size();
    const bool higher = better == Better::higher;
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        // Starts at the infinity that any finite figure replaces.
        double worst = higher ? std::numeric_limits<double>::infinity()
                              : -std::numeric_limits<double>::infinity();
        double sum = 0;
        bool everywhere = points > 0;
        for (std::size_t k = 0; k < points && everywhere; ++k) {
            const DesignResult& r = ranking.result(p, k);
            if (r.status == DesignStatus::none) {
                everywhere = false;
                break;
            }
            const double x = figure(r);
            worst = higher ? std::min(worst, x) : std::max(worst, x);
            sum += x;
        }
        // With higher better, efficiencies 0.6 and 0.7 score 0.6 by min and 0.65 by mean.
        ranking.scores[p] = !everywhere                   ? std::numeric_limits<double>::quiet_NaN()
                            : options.score == Score::min ? worst
                                                          : sum / static_cast<double>(points);
    }

    ranking.order.resize(ranking.propellers);
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        ranking.order[p] = p;
    }
    if (!options.kept.empty()) {
        ranking.left_out = keep_only(ranking.order, options.kept);
    }
    // Worked out once per propeller, so the comparisons below need not rescan the points.
    std::vector<DesignStatus> status(ranking.propellers, DesignStatus::none);
    for (const std::size_t p : ranking.order) {
        status[p] = ranking.status(p);
        // Folded together so that the score alone decides between measured and computed
        // propellers.
        if (status[p] == DesignStatus::computed) {
            status[p] = DesignStatus::measured;
        }
    }
    std::sort(ranking.order.begin(), ranking.order.end(), [&](std::size_t a, std::size_t b) {
        if (status[a] != status[b]) {
            return status[a] < status[b];
        }
        if (status[a] != DesignStatus::none) {
            const double x = ranking.scores[a];
            const double y = ranking.scores[b];
            // Not-a-number compares false with everything, so without this test the comparison
            // would not be a consistent ordering, which std::sort requires.
            if (std::isnan(x) != std::isnan(y)) {
                return std::isnan(y);
            }
            if (x != y && !std::isnan(x)) {
                return higher ? x > y : x < y;
            }
        }
        // std::sort does not keep equal elements in place, so the index settles ties.
        return a < b;
    });
}

namespace {

// By efficiency, the highest first, prepare(solver, p) giving the solver propeller p.
template <typename Prepare>
DesignRanking rank(std::size_t propellers, const std::vector<DesignPoint>& points,
                   const DesignRankingOptions& options, Prepare prepare) {
    DesignSolver solver;
    // The solver applies options.limits itself; the RPM cap follows in rank_each.
    return rank_each(
        propellers, points, options, solver, prepare,
        [&](DesignSolver& s, const DesignPoint& point) { return s.solve(point, options.limits); },
        Better::higher, [](const DesignResult& r) { return r.efficiency; });
}

}  // namespace

DesignRanking rank_by_design(const DesignBands& bands, const std::vector<DesignPoint>& points,
                             const DesignRankingOptions& options) {
    return rank(bands.size(), points, options,
                [&](DesignSolver& solver, std::size_t p) { solver.prepare(bands, p); });
}

DesignRanking rank_by_design(const PropTables& tables, const std::vector<DesignPoint>& points,
                             const DesignRankingOptions& options) {
    return rank(tables.STARTNUM.size(), points, options,
                [&](DesignSolver& solver, std::size_t p) { solver.prepare(tables, p); });
}

}  // namespace quorrin
