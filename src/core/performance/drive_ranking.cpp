#include "core/performance/drive_ranking.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

#include "core/performance/full_throttle.h"
#include "core/radix_sort.h"

namespace quorrin {

namespace {

// The order's groups, first to last: feasible measured, feasible extrapolated, infeasible
// measured, infeasible extrapolated, without an operating point.
constexpr std::size_t group_count = 5;
constexpr std::uint32_t without_point = 4;

// A pair's place in the sort: its group, a key that orders its system efficiency highest
// first, and the pair itself (the propeller's place among those ranked, the motor's in the
// list), whose order breaks ties. The group is kept in the motor's top bits: a list has
// fewer than max_drive_pairs < 2^29 motors.
struct Item {
    static constexpr int group_shift = 29;
    static_assert(max_drive_pairs < (std::size_t{1} << group_shift));

    std::uint64_t key;
    std::uint32_t propeller;
    std::uint32_t group_motor;

    std::uint32_t group() const { return group_motor >> group_shift; }
    std::uint32_t motor() const { return group_motor & ((std::uint32_t{1} << group_shift) - 1); }
};

// The whole order: by group, then key, then the pair.
bool before(const Item& a, const Item& b) {
    if (a.group() != b.group()) {
        return a.group() < b.group();
    }
    if (a.key != b.key) {
        return a.key < b.key;
    }
    return a.propeller != b.propeller ? a.propeller < b.propeller : a.motor() < b.motor();
}

// One pass of the sort by key: copies size items from `from` to `to` grouped in buckets by
// the leading bits of their key's offset within the keys' range, at most 2^11 buckets
// (about eight items a bucket for fewer items), each bucket's items in their order. The
// buckets' ends, counted from `to`, are appended to counts; returns how many, 0 (and
// copies nothing) where all keys are equal.
std::size_t bucket_pass(const Item* from, std::size_t size, Item* to,
                        std::vector<std::uint32_t>& counts) {
    std::uint64_t low = from[0].key;
    std::uint64_t high = from[0].key;
    for (std::size_t i = 1; i < size; ++i) {
        low = std::min(low, from[i].key);
        high = std::max(high, from[i].key);
    }
    if (low == high) {
        return 0;
    }
    const int bits = std::clamp(static_cast<int>(std::bit_width(size)) - 3, 1, 11);
    const int shift = std::max(static_cast<int>(std::bit_width(high - low)) - bits, 0);
    const auto bucket_of = [&](const Item& item) {
        return static_cast<std::size_t>((item.key - low) >> shift);
    };
    const std::size_t buckets = bucket_of({high, 0, 0}) + 1;
    const std::size_t base = counts.size();
    counts.resize(base + buckets + 1, 0);
    std::uint32_t* const at = counts.data() + base;
    for (std::size_t i = 0; i < size; ++i) {
        ++at[bucket_of(from[i]) + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        at[b + 1] += at[b];
    }
    // Each bucket's start becomes its end as its items are placed.
    for (std::size_t i = 0; i < size; ++i) {
        to[at[bucket_of(from[i])]++] = from[i];
    }
    counts.pop_back();
    return buckets;
}

// Sorts items that are in pair order by key, keeping that order among equal keys: an
// insertion sort for a few, else a bucket pass through scratch and each bucket so in turn.
// Each pass narrows the keys' range by 11 bits for many items and by 3 at least, so a pile
// of close keys takes a few passes more, and the calls nest 22 deep at most; counts holds
// the bounds of the passes under way.
void sort_by_key(Item* first, Item* last, Item* scratch, std::vector<std::uint32_t>& counts) {
    const auto size = static_cast<std::size_t>(last - first);
    if (size <= 32) {
        for (Item* i = first + (size > 0 ? 1 : 0); i < last; ++i) {
            const Item item = *i;
            Item* j = i;
            for (; j > first && item.key < (j - 1)->key; --j) {
                *j = *(j - 1);
            }
            *j = item;
        }
        return;
    }
    const std::size_t base = counts.size();
    const std::size_t buckets = bucket_pass(first, size, scratch, counts);
    if (buckets == 0) {
        return;  // all equal: in pair order already
    }
    std::copy(scratch, scratch + size, first);
    std::uint32_t begin = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::uint32_t end = counts[base + b];
        sort_by_key(first + begin, first + end, scratch, counts);
        begin = end;
    }
    counts.resize(base);
}

// The keys of one group of the order, as they are ranked: their range and count.
struct KeyRange {
    std::uint64_t low = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t high = 0;
    std::size_t count = 0;

    void add(std::uint64_t key) {
        low = std::min(low, key);
        high = std::max(high, key);
        ++count;
    }
};

// Sorts the items, in pair order, by group, then key, keeping pair order among equal keys,
// into sorted: a first bucket pass over every group at once (by the leading bits of a key's
// offset within its group's range), then each bucket by sort_by_key.
void sort_pairs(std::vector<Item>& items, const std::array<KeyRange, group_count>& ranges,
                std::vector<Item>& sorted) {
    std::array<std::size_t, group_count> first_bucket{};
    std::array<int, group_count> shift{};
    std::size_t buckets = 0;
    for (std::size_t g = 0; g < group_count; ++g) {
        first_bucket[g] = buckets;
        const KeyRange& r = ranges[g];
        if (r.count == 0) {
            continue;
        }
        const int bits = std::clamp(static_cast<int>(std::bit_width(r.count)) - 3, 0, 11);
        shift[g] = std::max(static_cast<int>(std::bit_width(r.high - r.low)) - bits, 0);
        buckets += static_cast<std::size_t>((r.high - r.low) >> shift[g]) + 1;
    }
    const auto bucket_of = [&](std::size_t i) {
        const std::uint32_t g = items[i].group();
        return first_bucket[g] +
               static_cast<std::size_t>((items[i].key - ranges[g].low) >> shift[g]);
    };
    std::vector<std::uint32_t> at(buckets + 1, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        ++at[bucket_of(i) + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        at[b + 1] += at[b];
    }
    sorted.resize(items.size());
    // Each bucket's start becomes its end as its items are placed.
    for (std::size_t i = 0; i < items.size(); ++i) {
        sorted[at[bucket_of(i)]++] = items[i];
    }
    std::vector<std::uint32_t> counts;
    std::uint32_t begin = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::uint32_t end = at[b];
        sort_by_key(sorted.data() + begin, sorted.data() + end, items.data() + begin, counts);
        begin = end;
    }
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

namespace {

// rank_drives() over the propellers' point rows (PropTables) or their speed bands built
// before (DesignBands): either prepares the solver of the full-throttle curves.
template <typename Propellers>
DriveRanking rank_pairs(const Propellers& propellers, const DesignRanking& design,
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
    const std::size_t pairs = kept.size() * motors.size();
    if (supply.voltage) {
        ranking.max_thrust.assign(pairs, std::numeric_limits<double>::quiet_NaN());
    }
    // What a pair's figures need of each motor, worked out once a motor, a column a figure
    // so that drive_figures() runs over several motors at a time.
    const std::size_t count = motors.size();
    std::vector<double> kt(count);
    std::vector<double> kv(count);
    std::vector<double> rm(count);
    std::vector<double> i0(count);
    std::vector<double> max_current(count);
    std::vector<ThrottleMotor> at_full_throttle(count);
    for (std::size_t m = 0; m < count; ++m) {
        kt[m] = torque_constant(motors[m]);
        kv[m] = motors[m].kv;
        rm[m] = motors[m].rm;
        i0[m] = motors[m].i0;
        max_current[m] = motors[m].max_current.value_or(std::numeric_limits<double>::infinity());
        at_full_throttle[m] = throttle_motor(motors[m], supply);
    }
    const DriveTerms terms = drive_terms(supply);
    // One propeller's pairs: each motor's sort key and whether it is feasible (1, else 0: a
    // double, which the vectorised loop writes as it writes the figures).
    std::vector<std::uint64_t> keys(count);
    std::vector<double> feasible(count);
    const auto figures = [&]<bool with_source>(const DesignResult& point) {
        const double torque = point.torque;
        const double rpm = point.rpm;
        const double thrust_power = point.efficiency * point.power;
        // A copy the loop keeps in registers: the stores below cannot change it.
        const DriveTerms supply_terms = terms;
        for (std::size_t m = 0; m < count; ++m) {
            const DriveFigures d =
                drive_figures<with_source>(torque, rpm, thrust_power, kt[m], kv[m], rm[m], i0[m],
                                           max_current[m], supply_terms);
            feasible[m] = d.feasible() ? 1.0 : 0.0;
            // Highest efficiency first: the complement of its ordered bits; not-a-number last.
            const double e = std::isnan(d.system_efficiency)
                                 ? -std::numeric_limits<double>::infinity()
                                 : d.system_efficiency;
            keys[m] = ~ordered_bits(e);
        }
    };
    DesignSolver solver;
    ThrottleCurve curve;

    std::vector<Item> items(pairs);
    std::array<KeyRange, group_count> ranges;
    std::size_t index = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const DesignResult& point = design.result(kept[k], 0);
        if (point.status == DesignStatus::none) {
            for (std::size_t m = 0; m < count; ++m, ++index) {
                items[index] = {
                    0, static_cast<std::uint32_t>(k),
                    (without_point << Item::group_shift) | static_cast<std::uint32_t>(m)};
            }
            ranges[without_point].low = 0;
            ranges[without_point].count += count;
            continue;
        }
        if (supply.voltage) {
            solver.prepare(propellers, kept[k]);
            curve.prepare(solver, design.points[0].velocity, design.points[0].density,
                          limits.max_extrapolation);
            figures.template operator()<true>(point);
            curve.thrusts(at_full_throttle,
                          std::span<double>(ranking.max_thrust).subspan(index, count));
        } else {
            figures.template operator()<false>(point);
        }
        const std::uint32_t measured = within_data(point.status) ? 0 : 1;
        for (std::size_t m = 0; m < count; ++m, ++index) {
            const bool within = feasible[m] != 0;
            ranking.feasible += within ? 1 : 0;
            const std::uint32_t group = (within ? 0u : 2u) + measured;
            items[index] = {keys[m], static_cast<std::uint32_t>(k),
                            (group << Item::group_shift) | static_cast<std::uint32_t>(m)};
            ranges[group].add(keys[m]);
        }
    }
    ranking.pairs = pairs;
    std::vector<Item> sorted;
    if (ordered < pairs) {
        // The first pairs alone: a heap of them, which most pairs leave at one comparison.
        std::partial_sort(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(ordered),
                          items.end(), before);
        items.resize(ordered);
        sorted = std::move(items);
    } else {
        sort_pairs(items, ranges, sorted);
    }
    ranking.propellers = std::move(kept);
    ranking.order.resize(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        ranking.order[i] = {ranking.propellers[sorted[i].propeller], sorted[i].motor()};
    }
    return ranking;
}

}  // namespace

DriveRanking rank_drives(const PropTables& tables, const DesignRanking& design,
                         const std::vector<Motor>& motors, const Supply& supply,
                         const DesignLimits& limits, std::size_t most_pairs, std::size_t ordered) {
    return rank_pairs(tables, design, motors, supply, limits, most_pairs, ordered);
}

DriveRanking rank_drives(const DesignBands& bands, const DesignRanking& design,
                         const std::vector<Motor>& motors, const Supply& supply,
                         const DesignLimits& limits, std::size_t most_pairs, std::size_t ordered) {
    return rank_pairs(bands, design, motors, supply, limits, most_pairs, ordered);
}

}  // namespace quorrin
