#include "core/performance/drive_ranking.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/performance/full_throttle.h"

namespace quorrin {

namespace {

// A pair's place in the sort: its group (0 to 4), a key that orders its system efficiency
// highest first, and its index in catalogue-then-list order.
struct Item {
    std::uint64_t key;
    std::uint32_t index;
    std::uint32_t group;
};

// The bits of x as an unsigned number that orders as x does (negative below positive).
std::uint64_t ordered_bits(double x) {
    const auto u = std::bit_cast<std::uint64_t>(x);
    return (u >> 63) != 0 ? ~u : u | (std::uint64_t{1} << 63);
}

// Sorts items stably by key, then stably by group: a radix sort, linear in the number of
// pairs, so that a million pairs sort in a few milliseconds.
void radix_sort(std::vector<Item>& items) {
    std::vector<Item> other(items.size());
    constexpr int digit_bits = 11;
    constexpr std::size_t buckets = std::size_t{1} << digit_bits;
    std::vector<std::size_t> count(buckets);
    const auto pass = [&](auto digit_of) {
        std::fill(count.begin(), count.end(), 0);
        for (const Item& item : items) {
            ++count[digit_of(item)];
        }
        // A digit all items share leaves the order as it is.
        if (std::any_of(count.begin(), count.end(),
                        [&](std::size_t c) { return c == items.size(); })) {
            return;
        }
        std::size_t at = 0;
        for (std::size_t& c : count) {
            const std::size_t here = c;
            c = at;
            at += here;
        }
        for (const Item& item : items) {
            other[count[digit_of(item)]++] = item;
        }
        items.swap(other);
    };
    for (int shift = 0; shift < 64; shift += digit_bits) {
        pass([shift](const Item& item) { return (item.key >> shift) & (buckets - 1); });
    }
    pass([](const Item& item) { return static_cast<std::size_t>(item.group); });
}

// The order radix_sort gives: by group, then key, then the index (the items' first order).
bool before(const Item& a, const Item& b) {
    if (a.group != b.group) {
        return a.group < b.group;
    }
    return a.key != b.key ? a.key < b.key : a.index < b.index;
}

}  // namespace

double DriveRanking::max_thrust_of(DrivePair pair) const {
    const auto at = std::lower_bound(propellers.begin(), propellers.end(), pair.propeller);
    // Without a source no pair has one: the thrusts are not kept.
    if (at == propellers.end() || *at != pair.propeller || pair.motor >= motors ||
        max_thrust.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const auto k = static_cast<std::size_t>(at - propellers.begin());
    return max_thrust[k * motors + pair.motor];
}

void check_drive_pairs(std::size_t propellers, std::size_t motors, std::size_t most_pairs) {
    const std::size_t most = std::min(most_pairs, max_drive_pairs);
    if (motors != 0 && propellers > most / motors) {
        throw std::length_error(std::to_string(propellers) + " propellers with " +
                                std::to_string(motors) + " motors are more than " +
                                std::to_string(most) +
                                " combinations; narrow the propellers by diameter, pitch or "
                                "name, or shorten the motor list");
    }
}

DriveRanking rank_drives(const PropTables& tables, const DesignRanking& design,
                         const std::vector<Motor>& motors, const Supply& supply,
                         const DesignLimits& limits, std::size_t most_pairs, std::size_t ordered) {
    check_drive_pairs(design.order.size(), motors.size(), most_pairs);
    DriveRanking ranking;
    std::vector<std::uint32_t> kept;
    kept.reserve(design.order.size());
    for (const std::size_t p : design.order) {
        kept.push_back(static_cast<std::uint32_t>(p));
    }
    std::sort(kept.begin(), kept.end());

    ranking.motors = motors.size();
    if (supply.voltage) {
        ranking.max_thrust.assign(kept.size() * motors.size(),
                                  std::numeric_limits<double>::quiet_NaN());
    }
    // What a pair's figures need of each motor, worked out once a motor.
    std::vector<double> kt(motors.size());
    std::vector<ThrottleMotor> at_full_throttle(motors.size());
    for (std::size_t m = 0; m < motors.size(); ++m) {
        kt[m] = torque_constant(motors[m]);
        at_full_throttle[m] = throttle_motor(motors[m], supply);
    }
    DesignSolver solver;
    ThrottleCurve curve;

    std::vector<Item> items;
    items.reserve(kept.size() * motors.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const DesignResult& point = design.result(kept[k], 0);
        const bool full_throttle = supply.voltage && point.status != DesignStatus::none;
        if (full_throttle) {
            solver.prepare(tables, kept[k]);
            curve.prepare(solver, design.points[0].velocity, design.points[0].density,
                          limits.max_extrapolation);
        }
        const std::uint32_t measured = within_data(point.status) ? 0 : 1;
        for (std::size_t m = 0; m < motors.size(); ++m) {
            const auto index = static_cast<std::uint32_t>(items.size());
            if (point.status == DesignStatus::none) {
                items.push_back({0, index, 4});
                continue;
            }
            const Drive d = drive(motors[m], kt[m], point, supply);
            if (full_throttle) {
                ranking.max_thrust[index] = curve.solve(at_full_throttle[m]).thrust;
            }
            ranking.feasible += d.feasible ? 1 : 0;
            // Highest efficiency first: the complement of its ordered bits; not-a-number last.
            const double e = std::isnan(d.system_efficiency)
                                 ? -std::numeric_limits<double>::infinity()
                                 : d.system_efficiency;
            items.push_back({~ordered_bits(e), index, (d.feasible ? 0u : 2u) + measured});
        }
    }
    ranking.pairs = items.size();
    if (ordered < items.size()) {
        // The first pairs alone: a heap of them, which most pairs leave at one comparison.
        std::partial_sort(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(ordered),
                          items.end(), before);
        items.resize(ordered);
    } else {
        radix_sort(items);
    }
    ranking.propellers = std::move(kept);
    ranking.order.reserve(items.size());
    for (const Item& item : items) {
        ranking.order.push_back({ranking.propellers[item.index / motors.size()],
                                 static_cast<std::uint32_t>(item.index % motors.size())});
    }
    return ranking;
}

}  // namespace quorrin
