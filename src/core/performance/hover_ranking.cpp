#include "core/performance/hover_ranking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/performance/hover.h"
#include "core/propeller_filter.h"

namespace quorrin {

DesignRanking rank_by_hover(const PropTables& tables, const std::vector<DesignPoint>& points,
                            const DesignRankingOptions& options) {
    DesignRanking ranking;
    ranking.propellers = tables.STARTNUM.size();
    ranking.points = points;
    ranking.results.resize(ranking.propellers * points.size());
    ranking.scores.assign(ranking.propellers, std::numeric_limits<double>::quiet_NaN());

    HoverSolver solver;
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        if (!options.kept.empty() && p < options.kept.size() && !options.kept[p]) {
            continue;
        }
        solver.prepare(tables, p);
        double highest = 0;
        double sum = 0;
        bool everywhere = !points.empty();
        for (std::size_t k = 0; k < points.size(); ++k) {
            DesignResult& r = ranking.results[p * points.size() + k];
            r = solver.solve(points[k].thrust, points[k].density, options.limits);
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
            highest = std::max(highest, r.power);
            sum += r.power;
        }
        if (everywhere) {
            ranking.scores[p] =
                options.score == Score::min ? highest : sum / static_cast<double>(points.size());
        }
    }

    ranking.order.resize(ranking.propellers);
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        ranking.order[p] = p;
    }
    if (!options.kept.empty()) {
        ranking.left_out = keep_only(ranking.order, options.kept);
    }
    // Status first (measured and computed alike), then the power (lowest first), then
    // catalogue order.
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
            if (x != y) {
                return x < y;
            }
        }
        return a < b;
    });
    return ranking;
}

}  // namespace quorrin
