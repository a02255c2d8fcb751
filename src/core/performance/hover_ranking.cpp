#include "core/performance/hover_ranking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/performance/hover.h"
#include "core/performance/hover_drive.h"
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

DriveRanking rank_hover_drives(const PropTables& tables, const DesignRanking& hover,
                               const std::vector<Motor>& motors, const Supply& supply,
                               std::size_t rotors, const DesignLimits& limits,
                               std::size_t most_pairs) {
    check_drive_pairs(hover.order.size(), motors.size(), most_pairs);
    DriveRanking ranking;
    ranking.motors = motors.size();
    ranking.propellers.reserve(hover.order.size());
    for (const std::size_t p : hover.order) {
        ranking.propellers.push_back(static_cast<std::uint32_t>(p));
    }
    std::sort(ranking.propellers.begin(), ranking.propellers.end());
    const std::size_t pairs = ranking.propellers.size() * motors.size();
    if (supply.voltage) {
        ranking.max_thrust.assign(pairs, std::numeric_limits<double>::quiet_NaN());
    }
    if (hover.points.empty() || motors.empty()) {
        return ranking;
    }
    const DesignPoint& point = hover.points.front();

    // A pair's place: its group (0 to 4), the supply's power, its catalogue-then-list index.
    struct Item {
        std::uint32_t group;
        double power;
        std::uint32_t index;
    };
    std::vector<Item> items;
    items.reserve(pairs);
    HoverSolver solver;
    for (std::size_t k = 0; k < ranking.propellers.size(); ++k) {
        const std::size_t p = ranking.propellers[k];
        const DesignResult& answer = hover.result(p, 0);
        if (answer.status != DesignStatus::none) {
            solver.prepare(tables, p);
        }
        const std::uint32_t measured = within_data(answer.status) ? 0 : 1;
        for (std::size_t m = 0; m < motors.size(); ++m) {
            const auto index = static_cast<std::uint32_t>(items.size());
            if (answer.status == DesignStatus::none) {
                items.push_back({4, 0, index});
                continue;
            }
            const HoverDrive h = hover_drive(solver, answer, point.thrust, point.density, motors[m],
                                             supply, rotors, limits.max_extrapolation);
            if (supply.voltage) {
                ranking.max_thrust[index] = h.full_throttle.thrust;
            }
            ranking.feasible += h.drive.feasible ? 1 : 0;
            const double power = std::isnan(h.drive.battery_power)
                                     ? std::numeric_limits<double>::infinity()
                                     : h.drive.battery_power;
            items.push_back({(h.drive.feasible ? 0u : 2u) + measured, power, index});
        }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group) {
            return a.group < b.group;
        }
        if (a.power != b.power) {
            return a.power < b.power;
        }
        return a.index < b.index;
    });
    ranking.order.reserve(items.size());
    for (const Item& item : items) {
        ranking.order.push_back({ranking.propellers[item.index / motors.size()],
                                 static_cast<std::uint32_t>(item.index % motors.size())});
    }
    return ranking;
}

}  // namespace quorrin
