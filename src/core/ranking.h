#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/closest_point.h"
#include "core/match_window.h"

namespace quorrin {

// How propellers matched at several design points are compared: by their lowest
// efficiency over the points, or by the mean.
enum class Score { min, mean };

// One propeller at one design point: the window's calculation, or why it gave no point.
struct PointResult {
    bool usable = false;
    ClosestPoint closest;  // when usable
    bool within = false;   // closest point inside the match window
    std::string reason;    // when not usable: the calculation's own message
};

// Every propeller of a catalogue at every design point, and the propellers' order.
//
// Order: first the propellers whose closest point lies within the window at every design
// point, by their score (highest first); then those with a usable point everywhere, by
// their largest distance (smallest first); then those without a usable point at some
// design point. Ties keep catalogue order. With one design point the score is simply the
// efficiency.
struct Ranking {
    std::size_t propellers = 0;
    std::vector<DesignPoint> points;
    std::vector<PointResult> results;  // propeller-major: results[p * points.size() + k]
    std::vector<std::size_t> order;    // catalogue indices, best first

    const PointResult& result(std::size_t p, std::size_t k) const {
        return results[p * points.size() + k];
    }
    // Whether propeller p has a usable point at every design point / lies within the
    // window at every one.
    bool usable(std::size_t p) const;
    bool within(std::size_t p) const;
};

// Ranks every propeller of the tables (one per STARTNUM row) with closest_operating_point,
// the window's own call, so each result's texts are what the window shows for that
// propeller and design point. A ValueError or CatalogueError of a propeller's calculation
// makes that propeller's result unusable with the error's message; nothing else is caught.
// A closest point above max_rpm makes the result unusable too ("above the RPM limit").
Ranking rank_propellers(const PropTables& tables, const std::vector<DesignPoint>& points,
                        const MatchWindow& window = {}, Score score = Score::min,
                        double max_rpm = std::numeric_limits<double>::infinity());

}  // namespace quorrin
