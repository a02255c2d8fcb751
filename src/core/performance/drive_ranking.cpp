#include "core/performance/drive_ranking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorrin {

namespace {

// The sort key of a pair: its group (smaller first), then its efficiency (higher first),
// then its place in catalogue and list order.
struct Key {
    std::uint32_t group;
    double efficiency;
    std::uint32_t index;  // into the pairs in catalogue-then-list order
};

std::uint32_t group(const Drive& d, DesignStatus status) {
    if (!d.valid) {
        return 4;
    }
    return (d.feasible ? 0 : 2) + (status == DesignStatus::measured ? 0 : 1);
}

}  // namespace

DriveRanking rank_drives(const DesignRanking& design, const std::vector<Motor>& motors,
                         const Supply& supply) {
    DriveRanking ranking;
    ranking.motors = motors.size();
    ranking.drives.resize(design.propellers * motors.size());

    std::vector<std::uint32_t> kept = {};
    kept.reserve(design.order.size());
    for (const std::size_t p : design.order) {
        kept.push_back(static_cast<std::uint32_t>(p));
    }
    std::sort(kept.begin(), kept.end());

    std::vector<Key> keys;
    keys.reserve(kept.size() * motors.size());
    std::vector<DrivePair> pairs;
    pairs.reserve(kept.size() * motors.size());
    for (const std::uint32_t p : kept) {
        const DesignResult& point = design.result(p, 0);
        for (std::size_t m = 0; m < motors.size(); ++m) {
            Drive& d = ranking.drives[p * motors.size() + m];
            d = drive(motors[m], point, supply);
            const double e = d.valid && !std::isnan(d.system_efficiency)
                                 ? d.system_efficiency
                                 : -std::numeric_limits<double>::infinity();
            keys.push_back({group(d, point.status), e, static_cast<std::uint32_t>(pairs.size())});
            pairs.push_back({p, static_cast<std::uint32_t>(m)});
        }
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.group != b.group) {
            return a.group < b.group;
        }
        if (a.group != 4 && a.efficiency != b.efficiency) {
            return a.efficiency > b.efficiency;
        }
        return a.index < b.index;
    });
    ranking.order.reserve(keys.size());
    for (const Key& key : keys) {
        ranking.order.push_back(pairs[key.index]);
    }
    return ranking;
}

}  // namespace quorrin
