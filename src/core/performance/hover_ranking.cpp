/*
 * Ranks propellers by the shaft power of their hover answer, then pairs the ranked propellers with
 * motors by the power the supply delivers. The second ranking reads the stored answers of the
 * first at its first design point, so both need the same tables. Each pair gets one item whose
 * index encodes propeller and motor; sorting the items and decoding their indices gives the final
 * order.
 */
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
    HoverSolver solver;
    // By shaft power, the lowest first.
    return rank_each(
        tables.STARTNUM.size(), points, options, solver,
        [&](HoverSolver& s, std::size_t p) { s.prepare(tables, p); },
        [&](HoverSolver& s, const DesignPoint& point) {
            // A failed prepare needs no check here: the solver keeps its reason, and solve returns
            // it with no answer.
            return s.solve(point.thrust, point.density, options.limits);
        },
        Better::lower, [](const DesignResult& r) { return r.power; });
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
    // hover.order runs by rank; ascending propeller indices make the pair index follow the
    // catalogue, which the tie-break relies on.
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
            // Once per propeller, before its motors: hover_drive reads the solver's points and
            // diameter for the full-throttle solve.
            solver.prepare(tables, p);
        }
        const std::uint32_t measured = within_data(answer.status) ? 0 : 1;
        for (std::size_t m = 0; m < motors.size(); ++m) {
            // Taken before the push, so it equals k * motors.size() + m. Each pair must push
            // exactly one item, even without an answer, or max_thrust and the decoding below go
            // out of step.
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
            // A NaN would break the strict ordering std::sort requires; infinity puts such a pair
            // last in its group.
            const double power = std::isnan(h.drive.battery_power)
                                     ? std::numeric_limits<double>::infinity()
                                     : h.drive.battery_power;
            // Feasibility outweighs the data's range: a feasible extrapolated pair is 0 + 1 = 1,
            // ahead of an infeasible one within the data, 2 + 0 = 2.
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
    ranking.pairs = items.size();
    ranking.order.reserve(items.size());
    for (const Item& item : items) {
        // With 3 motors, index 7 is the propeller at position 7 / 3 = 2 and motor 7 % 3 = 1.
        ranking.order.push_back({ranking.propellers[item.index / motors.size()],
                                 static_cast<std::uint32_t>(item.index % motors.size())});
    }
    return ranking;
}

}  // namespace quorrin
