#include "core/performance/design_ranking.h"

#include <algorithm>
#include <cmath>

#include "core/propeller_filter.h"

namespace quorrin {

DesignStatus DesignRanking::status(std::size_t p) const {
    DesignStatus s = DesignStatus::measured;
    for (std::size_t k = 0; k < points.size(); ++k) {
        s = worse(s, result(p, k).status);
    }
    return points.empty() ? DesignStatus::none : s;
}

namespace {

// The ranking of the propellers, prepare(solver, p) giving the solver propeller p.
template <typename Prepare>
DesignRanking rank(std::size_t propellers, const std::vector<DesignPoint>& points,
                   const DesignRankingOptions& options, Prepare prepare) {
    DesignRanking ranking;
    ranking.propellers = propellers;
    ranking.points = points;
    ranking.results.resize(ranking.propellers * points.size());
    ranking.scores.assign(ranking.propellers, std::numeric_limits<double>::quiet_NaN());

    DesignSolver solver;
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        if (!options.kept.empty() && p < options.kept.size() && !options.kept[p]) {
            continue;
        }
        prepare(solver, p);
        double lowest = std::numeric_limits<double>::infinity();
        double sum = 0;
        bool everywhere = !points.empty();
        for (std::size_t k = 0; k < points.size(); ++k) {
            DesignResult& r = ranking.results[p * points.size() + k];
            r = solver.solve(points[k], options.limits);
            if (r.status != DesignStatus::none && r.rpm > options.max_rpm) {
                const DesignResult found = r;
                r = DesignResult{};
                r.reason = DesignReason::above_max_rpm;
                r.beyond = found.beyond;
                r.tip_mach = found.tip_mach;
                r.limit = options.max_rpm;
            }
            if (r.status == DesignStatus::none) {
                everywhere = false;
                continue;
            }
            lowest = std::min(lowest, r.efficiency);
            sum += r.efficiency;
        }
        if (everywhere) {
            ranking.scores[p] =
                options.score == Score::min ? lowest : sum / static_cast<double>(points.size());
        }
    }

    ranking.order.resize(ranking.propellers);
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        ranking.order[p] = p;
    }
    if (!options.kept.empty()) {
        ranking.left_out = keep_only(ranking.order, options.kept);
    }
    // Status first (measured and computed alike), then the score (highest first;
    // not-a-number last), then catalogue order.
    std::vector<DesignStatus> status(ranking.propellers, DesignStatus::none);
    for (const std::size_t p : ranking.order) {
        status[p] = ranking.status(p);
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
            if (std::isnan(x) != std::isnan(y)) {
                return std::isnan(y);
            }
            if (x != y && !std::isnan(x)) {
                return x > y;
            }
        }
        return a < b;
    });
    return ranking;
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
