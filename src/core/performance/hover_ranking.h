#pragma once

#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/performance/design_ranking.h"

namespace quorrin {

// Every propeller of a catalogue by its hover answer (core/performance/hover.h) at each
// design point, whose thrust is one rotor's and whose airspeed is 0.
//
// Order: first the propellers within their static data (measured or computed) at every
// point, then those with an answer at every point (some extrapolated), each group by its
// score, the highest (or, with Score::mean, the mean) shaft power over the points, lowest
// first; then those with none at some point. Ties keep catalogue order. The ranking's
// scores are these powers.
DesignRanking rank_by_hover(const PropTables& tables, const std::vector<DesignPoint>& points,
                            const DesignRankingOptions& options = {});

}  // namespace quorrin
