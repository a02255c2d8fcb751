#pragma once

// One question, one answer: how every front end ranks a catalogue.
//
//   options or fields -> Query -> answer(catalogue, query) -> Answer -> AnswerTable
//        -> csv / json / text table (the tool's rank), the plot, the Finder window's model
//
// The front end turns what the user typed into a Query (numbers only: densities resolved,
// motor lists read) and formats the Answer; it computes nothing itself. answer() runs the
// ranking the query asks for (the closest-point order, the design-condition order, with
// motors the drive order), applies the filter and the limits, counts what the headers
// state and prepares the curves of the plot's candidates. AnswerTable (answer_table.h)
// describes the answer's columns once for every output.
//
// Where things go:
//   - a new figure of a row: compute it here (or in the ranking answer() calls), keep it
//     per propeller (results) or derive it per row (drive()), then add its column in
//     answer_table.cpp, which every writer and the window read;
//   - a status or a limit: set on the DesignResult by the ranking (design_ranking.cpp,
//     with Query::limits) so that the order, the counts and every output see it;
//   - a per-propeller warning: Catalogue::warnings, filled where the catalogue is loaded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/closest_point.h"
#include "core/performance/design_condition.h"
#include "core/performance/design_ranking.h"
#include "core/performance/drive_ranking.h"
#include "core/performance/mission.h"
#include "core/performance/motor.h"
#include "core/ranking.h"
#include "core/selection/catalogue.h"
#include "core/selection/query.h"

namespace quorrin::selection {

// The most candidates a plot draws.
inline constexpr std::size_t most_candidates = 6;

// One row of an answer: a propeller, with a motor (an index into the query's motors) when
// the query gives motors.
struct RowIndex {
    std::size_t propeller = 0;
    std::size_t motor = 0;
};

// What the headers of an answer state.
struct Counts {
    std::size_t propellers = 0;    // in the catalogue
    std::size_t left_out = 0;      // by the filter
    std::size_t ranked = 0;        // propellers in the order
    std::size_t rows = 0;          // rows in the order (pairs with motors)
    std::size_t within = 0;        // closest order: within the window at every point
    std::size_t measured = 0;      // design order: measured at every point
    std::size_t computed = 0;      // design order: within a maker's computed table everywhere
    std::size_t extrapolated = 0;  // design order: an operating point everywhere, not measured
    std::size_t feasible = 0;      // with motors: pairs within the supply and the current limit;
                                   // with a mission: candidates feasible in every phase
    std::size_t with_static = 0;   // hover order: propellers with static data
};

// A propeller a plot draws, with what it is drawn from: in the closest order its closest
// point and whole curve at the first point's density; in the design order its operating
// point and its curve at the design-condition speed.
struct Candidate {
    std::size_t propeller = 0;
    ClosestPoint closest;
    std::vector<double> velocity;  // closest order: the block's airspeeds, m/s
    std::vector<double> thrust;    // closest order: the block's thrust, N
    DesignResult design;           // design and hover orders
    DesignCurve curve;
    // Hover order: the static curve at the point's density, by RPM: the static points and
    // the pieces between them as the hover answer reads them.
    std::vector<double> static_rpm;
    std::vector<double> static_thrust;  // N
    std::vector<double> static_power;   // W
};

// The ranked answer to a query. Refers to the catalogue it was made from, which must
// outlive it.
class Answer {
  public:
    const Query& query() const { return query_; }
    const Catalogue& catalogue() const { return *catalogue_; }
    Order order() const { return query_.effective_order(); }
    bool with_motors() const { return query_.with_motors(); }
    const std::vector<DesignPoint>& points() const { return query_.points; }
    const Counts& counts() const { return counts_; }

    // The rows, best first: every row counts, and the first ordered() of them are there
    // for row(i) (all of them unless the query asked for fewer).
    std::size_t size() const { return counts_.rows; }
    std::size_t ordered() const;
    RowIndex row(std::size_t i) const;

    // The design points with the thrust of one rotor (the hover order's conditions).
    const std::vector<DesignPoint>& rotor_points() const { return rotor_points_; }
    // Hover order: propeller p's figure of merit and grams per watt at point k.
    double figure_of_merit(std::size_t p, std::size_t k) const;
    double grams_per_watt(std::size_t p, std::size_t k) const;

    // Propeller p at design point k: the closest order's result / the design order's (and
    // the hover order's).
    const PointResult& closest(std::size_t p, std::size_t k) const { return closest_.result(p, k); }
    const DesignResult& design(std::size_t p, std::size_t k) const { return design_.result(p, k); }
    // Closest order: whether p has a usable point at every design point.
    bool usable(std::size_t p) const { return closest_.usable(p); }
    // Design order: the worst status of p over the points.
    DesignStatus status(std::size_t p) const { return design_.status(p); }
    // Whether p has a result at the first point (the plot's condition for a candidate).
    bool answered_first(std::size_t p) const;

    // Row i's drive figures (with motors; invalid otherwise). Derived from the propeller's
    // operating point, so that a pair costs no memory beyond its place in the order. At
    // hover one rotor's motor figures and the battery's over every rotor (hover_drive.h).
    Drive drive(std::size_t i) const;
    const Motor* motor(std::size_t i) const;
    // Why row i's mission is infeasible or none: its first such phase and why, or the energy
    // above the usable; empty for a feasible one.
    std::string mission_reason(std::size_t i) const;
    // The mission order's candidates and their phases.
    const MissionRanking& missions() const { return missions_; }
    // Row i's thrust at full throttle (with motors and a source; at hover one rotor's), N;
    // not-a-number without.
    double max_thrust(std::size_t i) const;
    // Why row i's drive is infeasible, with its figures; empty when it is feasible.
    std::string drive_reason(std::size_t i) const;

    // Why p has no result, one reason per design point where that is so ("point 2: ..."
    // with several points); empty when it has one everywhere.
    std::string reason(std::size_t p) const;
    // p's SOURCE text; empty (and the catalogue's has_sources() false) when the book has none.
    const std::string& source(std::size_t p) const;
    const std::vector<std::string>& warnings(std::size_t p) const;

    // The plot's candidates: among the first query().shown rows, the first most_candidates
    // distinct propellers with a result at the first point, in row order. Filled when the
    // query asks for a plot.
    const std::vector<Candidate>& candidates() const { return candidates_; }

  private:
    friend Answer answer(const Catalogue& catalogue, const Query& query);

    Query query_;
    std::vector<DesignPoint> rotor_points_;
    const Catalogue* catalogue_ = nullptr;
    Counts counts_;
    Ranking closest_;
    DesignRanking design_;
    DriveRanking drives_;
    MissionRanking missions_;
    std::vector<Candidate> candidates_;
};

// The propellers chosen for a plot by the rule of Answer::candidates.
std::vector<std::size_t> candidate_propellers(const Answer& answer);

// The plot's candidates for the propellers given, in their order: the first most_candidates
// distinct ones with a result at the first point (the rest left out), each with the curves
// Answer::candidates() holds. Not for the mission order.
std::vector<Candidate> plot_candidates(const Answer& answer,
                                       const std::vector<std::size_t>& propellers);

// Ranks the catalogue as the query asks. Throws std::length_error when the pairs of
// propellers and motors exceed max_drive_pairs.
Answer answer(const Catalogue& catalogue, const Query& query);

}  // namespace quorrin::selection
