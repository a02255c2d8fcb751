/*
 * Calculates the closest operating point of each propeller at each design point and sorts the
 * propellers by the outcome. rank_propellers fills a flat table of results and, in the same pass,
 * reduces each propeller's row to a Standing: a group and a key within it. A stable sort of the
 * catalogue indices by Standing gives the final order, while usable and within answer later
 * questions from the stored results.
 */
#include "core/ranking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/performance/design_condition.h"

namespace quorrin {

namespace {

// Both limits are inclusive and apply separately to speed and thrust. A NaN coordinate fails the
// comparison and so lies outside.
bool in_window(const ClosestPoint& c, const DesignPoint& point, const MatchWindow& window) {
    return std::abs(c.closest_V - point.velocity) <= window.velocity &&
           std::abs(c.closest_T - point.thrust) <= window.thrust;
}

// The groups of the order, best first.
enum Group { matched = 0, unmatched = 1, unusable = 2 };

struct Standing {
    Group group = unusable;
    double key = 0.0;  // smaller ranks first within the group
};

}  // namespace

// True when there are no design points, although rank_propellers puts each propeller in the
// unusable group in that case.
bool Ranking::usable(std::size_t p) const {
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!result(p, k).usable) {
            return false;
        }
    }
    return true;
}

bool Ranking::within(std::size_t p) const {
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!result(p, k).usable || !result(p, k).within) {
            return false;
        }
    }
    return true;
}

Ranking rank_propellers(const PropTables& tables, const std::vector<DesignPoint>& points,
                        const MatchWindow& window, Score score, double max_rpm) {
    Ranking ranking;
    ranking.propellers = tables.STARTNUM.size();
    ranking.points = points;
    // Results start as unusable, so a calculation that throws needs to set just the reason.
    ranking.results.resize(ranking.propellers * points.size());

    // One curve for the whole run: its buffers grow to the largest block once and are
    // reused, so the loop allocates nothing per propeller.
    ThrustCurve curve;
    std::vector<Standing> standing(ranking.propellers);
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        double lowest = std::numeric_limits<double>::infinity();
        double sum = 0.0;
        double largest_distance = 0.0;
        bool all_usable = true;
        bool all_within = true;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const DesignPoint& point = points[k];
            PointResult& r = ranking.results[p * points.size() + k];
            // Caught per design point, so a failure at one point still lets the remaining points
            // be calculated and stored.
            try {
                const Block block = select_block(tables, p);
                if (block.last <= block.first) {
                    // Measured at airspeed 0 only (static data), or nothing at all.
                    r.reason = design_reason_text(DesignReason::no_forward_flight);
                } else {
                    r.closest = closest_operating_point(tables, p, point, curve);
                    // Written as a negated comparison so that a NaN rpm does not count as above
                    // the limit. A point over the limit keeps its closest values beside the
                    // reason.
                    r.usable = !(r.closest.rpm > max_rpm);
                    if (!r.usable) {
                        r.reason = design_reason_text(DesignReason::above_max_rpm);
                    }
                }
            } catch (const ValueError& error) {
                r.reason = error.what();
            } catch (const CatalogueError& error) {
                r.reason = error.what();
            }
            if (!r.usable) {
                all_usable = false;
                // Skipping the totals does no harm: one unusable point already puts the propeller
                // in the last group, which ignores them.
                continue;
            }
            r.within = in_window(r.closest, point, window);
            all_within = all_within && r.within;
            lowest = std::min(lowest, r.closest.efficiency);
            sum += r.closest.efficiency;
            largest_distance = std::max(largest_distance, r.closest.distance);
        }

        Standing& s = standing[p];
        if (!all_usable || points.empty()) {
            s = {unusable, 0.0};
        } else if (all_within) {
            // The score is negated below because smaller keys rank first: efficiencies 0.6 and 0.8
            // give key -0.6 by min and about -0.7 by mean.
            const double value =
                score == Score::min ? lowest : sum / static_cast<double>(points.size());
            // Highest first; an efficiency that is not a number goes last of the group.
            s = {matched, std::isnan(value) ? std::numeric_limits<double>::infinity() : -value};
        } else {
            // The worst point decides: distances 0.1 and 0.5 give key 0.5, which ranks after a
            // propeller whose largest is 0.3.
            s = {unmatched, largest_distance};
        }
    }

    ranking.order.resize(ranking.propellers);
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        ranking.order[p] = p;
    }
    // Stability keeps catalogue order for equal keys, including the whole unusable group, where
    // each key is 0.
    std::stable_sort(ranking.order.begin(), ranking.order.end(),
                     [&standing](std::size_t a, std::size_t b) {
                         const Standing& x = standing[a];
                         const Standing& y = standing[b];
                         if (x.group != y.group) {
                             return x.group < y.group;
                         }
                         return x.key < y.key;
                     });
    return ranking;
}

}  // namespace quorrin
