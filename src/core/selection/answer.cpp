/*
 * Turns a query into a ranked answer by one of four calculations: mission, hover, closest point or
 * design condition. Each ranking fills its own member of the answer, so the accessors first look
 * at the order and read only the member that was filled. The per-propeller results and the counts
 * are kept. Drive figures, merit figures and reason texts are worked out again from them on
 * request. Plot curves are computed last, because choosing the propellers to draw needs the
 * finished order.
 */
#include "core/selection/answer.h"

#include <algorithm>
#include <limits>

#include "core/catalogue/static_sheets.h"
#include "core/number_text.h"
#include "core/performance/hover.h"
#include "core/performance/hover_drive.h"
#include "core/performance/hover_ranking.h"
#include "core/propeller_filter.h"
#include "core/units.h"

namespace quorrin::selection {

namespace {

// Empty values with static lifetime, so that source() and warnings() can return a reference when a
// propeller has no entry; a temporary would dangle.
const std::string no_text;
const std::vector<std::string> no_warnings;

// Joins the reasons reason_at gives for points 0 to points - 1; nullopt marks a point that was
// answered and adds nothing. With three points of which the last two fail, the text is "point 2:
// a; point 3: b". With a single point the number is dropped, and with no failure the text is
// empty.
template <typename Unanswered>
std::string reasons_of(std::size_t points, Unanswered reason_at) {
    std::string text;
    for (std::size_t k = 0; k < points; ++k) {
        const std::optional<std::string> reason = reason_at(k);
        if (!reason) {
            continue;
        }
        if (!text.empty()) {
            text += "; ";
        }
        if (points > 1) {
            text += "point " + std::to_string(k + 1) + ": ";
        }
        text += *reason;
    }
    return text;
}

// Here the filter acts after the ranking, by taking propellers out of the finished order, where
// the design and hover rankings get it beforehand in their options. The counts below must
// therefore come after keep_only, or they would include propellers the user filtered out.
void rank_closest(const Catalogue& catalogue, const Query& query, Ranking& ranking,
                  Counts& counts) {
    ranking =
        rank_propellers(catalogue.tables, query.points, query.window, query.score, query.max_rpm);
    if (!query.filter.empty()) {
        counts.left_out = keep_only(
            ranking.order, kept_propellers(catalogue.tables, catalogue.names, query.filter));
    }
    counts.ranked = ranking.order.size();
    counts.rows = ranking.order.size();
    for (const std::size_t p : ranking.order) {
        counts.within += ranking.within(p) ? 1 : 0;
    }
}

// The design and hover rankings' options: the query's score, RPM limit, limits and the
// propellers its filter keeps.
DesignRankingOptions ranking_options(const Catalogue& catalogue, const Query& query) {
    DesignRankingOptions options;
    options.score = query.score;
    options.max_rpm = query.max_rpm;
    options.limits = query.limits;
    // Without a filter options.kept stays at its default, and the propellers are not looked
    // through at all.
    if (!query.filter.empty()) {
        options.kept = kept_propellers(catalogue.tables, catalogue.names, query.filter);
    }
    return options;
}

// The propellers are ranked first because the drive ranking pairs that result with the motors. The
// status counts are per propeller even with motors; only rows and feasible then count pairs.
void rank_design(const Catalogue& catalogue, const Query& query, DesignRanking& ranking,
                 DriveRanking& drives, Counts& counts) {
    const DesignRankingOptions options = ranking_options(catalogue, query);
    ranking = rank_by_design(catalogue.design_bands(), query.points, options);
    counts.left_out = ranking.left_out;
    counts.ranked = ranking.order.size();
    for (const std::size_t p : ranking.order) {
        const DesignStatus s = ranking.status(p);
        counts.measured += s == DesignStatus::measured ? 1 : 0;
        counts.computed += s == DesignStatus::computed ? 1 : 0;
        counts.extrapolated += s == DesignStatus::extrapolated ? 1 : 0;
    }
    if (query.with_motors()) {
        drives = rank_drives(catalogue.design_bands(), ranking, query.drive.motors,
                             query.drive.supply, query.limits, max_drive_pairs, query.ordered);
        // The number of pairs, not the length of drives.order: query.ordered can limit how many
        // are put in order, and Answer::size() must still report them all.
        counts.rows = drives.pairs;
        counts.feasible = drives.feasible;
    } else {
        counts.rows = ranking.order.size();
    }
}

// Takes the points separately from the query because their thrust must already be that of one
// rotor; query.points still holds the thrust as asked.
void rank_hover(const Catalogue& catalogue, const Query& query,
                const std::vector<DesignPoint>& points, DesignRanking& ranking,
                DriveRanking& drives, Counts& counts) {
    const DesignRankingOptions options = ranking_options(catalogue, query);
    ranking = rank_by_hover(catalogue.tables, points, options);
    counts.left_out = ranking.left_out;
    counts.ranked = ranking.order.size();
    counts.rows = ranking.order.size();
    if (query.with_motors()) {
        // The ranking describes one rotor, so the rotor count goes in beside the supply they
        // share. An absent count means one rotor.
        drives = rank_hover_drives(catalogue.tables, ranking, query.drive.motors,
                                   query.drive.supply, query.lift.rotors.value_or(1), query.limits);
        counts.rows = drives.order.size();
        counts.feasible = drives.feasible;
    }
    for (const std::size_t p : ranking.order) {
        const DesignStatus s = ranking.status(p);
        counts.measured += s == DesignStatus::measured ? 1 : 0;
        counts.computed += s == DesignStatus::computed ? 1 : 0;
        counts.extrapolated += s == DesignStatus::extrapolated ? 1 : 0;
        const Block rows = static_rows(catalogue.tables, p);
        // A block whose end is not past its start has no static rows, so the propeller is not
        // counted.
        counts.with_static += rows.last > rows.first ? 1 : 0;
    }
}

// A hover candidate's static curve: at every static point, and in between at eight steps
// (thrust is not linear in n there), as the hover answer reads it.
void static_curve(const HoverSolver& solver, double rho, Candidate& c) {
    const std::span<const StaticCoefficients> points = solver.points();
    constexpr int steps = 8;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Each point but the last opens a piece of eight samples, the first of them the point
        // itself, so no point appears twice. The last point has no successor to interpolate
        // towards and gives one sample. Three points give 8 + 8 + 1 = 17 samples, one point gives
        // one, and none gives none.
        const int parts = i + 1 < points.size() ? steps : 1;
        for (int s = 0; s < parts; ++s) {
            // n is in revolutions per second: between points at 50 and 58, step 3 is 50 + 8 * 3 /
            // 8 = 53, plotted at 3180 RPM.
            const double n = i + 1 < points.size()
                                 ? points[i].n + (points[i + 1].n - points[i].n) * s / steps
                                 : points[i].n;
            c.static_rpm.push_back(n * seconds_per_minute);
            c.static_thrust.push_back(solver.thrust_at(n, rho));
            c.static_power.push_back(solver.power_at(n, rho));
        }
    }
}

}  // namespace

// The curves of the candidates, each found by the calculation that ranked it.
std::vector<Candidate> plot_candidates(const Answer& answer,
                                       const std::vector<std::size_t>& propellers) {
    std::vector<Candidate> candidates;
    std::vector<std::size_t> chosen;
    for (const std::size_t p : propellers) {
        // The order of these tests matters: the index is checked against the catalogue before
        // answered_first() uses it to look up a result. Repeated propellers are dropped, so they
        // take none of the limited places.
        if (chosen.size() < most_candidates && p < answer.catalogue().tables.STARTNUM.size() &&
            answer.answered_first(p) &&
            std::find(chosen.begin(), chosen.end(), p) == chosen.end()) {
            chosen.push_back(p);
        }
    }
    // Must come before points().front() below. Outside the mission order a propeller is chosen
    // only if there is a first point, so past this return the list of points is not empty.
    if (chosen.empty()) {
        return candidates;
    }
    const Catalogue& catalogue = answer.catalogue();
    const DesignPoint& point = answer.points().front();
    // Both solvers are reused from one propeller to the next, so prepare() has to run for each
    // before anything is read from them.
    DesignSolver solver;
    HoverSolver hover;
    for (const std::size_t p : chosen) {
        Candidate c;
        c.propeller = p;
        if (answer.order() == Order::hover) {
            hover.prepare(catalogue.tables, p);
            // The stored result was ranked with one rotor's thrust, while point holds the thrust
            // as asked; only its density is used here.
            c.design = answer.design(p, 0);
            static_curve(hover, point.density, c);
        } else if (answer.order() == Order::closest) {
            ThrustCurve measured;
            c.closest = closest_operating_point(catalogue.tables, p, point, measured);
            c.velocity = std::move(measured.VELOCITY);
            c.thrust = std::move(measured.T);
        } else {
            solver.prepare(catalogue.design_bands(), p);
            // Solved again rather than copied from the answer, because the curve is then read from
            // the same prepared solver.
            c.design = solver.solve(point, answer.query().limits);
            solver.curve(c.curve);
        }
        candidates.push_back(std::move(c));
    }
    return candidates;
}

namespace {

// Requires query.mission to be set, since it is dereferenced unchecked. Candidates are propellers,
// or pairs of propeller and motor when there are motors.
void rank_mission(const Catalogue& catalogue, const Query& query, MissionRanking& missions,
                  Counts& counts) {
    MissionQuery q;
    q.rotors = query.lift.rotors.value_or(1);
    q.density = query.mission_density;
    q.limits = query.limits;
    q.max_rpm = query.max_rpm;
    q.motors = query.drive.motors;
    q.supply = query.drive.supply;
    std::vector<bool> kept;
    if (!query.filter.empty()) {
        kept = kept_propellers(catalogue.tables, catalogue.names, query.filter);
        // kept has one flag per propeller, so the false ones are those the filter removed. Without
        // a filter it stays empty and left_out stays 0, which makes the whole catalogue count as
        // ranked below.
        counts.left_out = static_cast<std::size_t>(std::count(kept.begin(), kept.end(), false));
    }
    missions = rank_missions(catalogue.tables, *query.mission, q, kept, &catalogue.design_bands());
    counts.ranked = catalogue.tables.STARTNUM.size() - counts.left_out;
    counts.rows = missions.candidates();
    counts.feasible = missions.feasible();
    // Counts statuses once per propeller, relying on a propeller's motors being consecutive
    // candidates: with three motors it visits 0, 3, 6 and so on. The minimum step of 1 keeps the
    // loop advancing when there are no motors.
    for (std::size_t c = 0; c < missions.candidates();
         c += std::max<std::size_t>(q.motors.size(), 1)) {
        const DesignStatus s = missions.result(static_cast<std::uint32_t>(c)).status;
        counts.measured += s == DesignStatus::measured ? 1 : 0;
        counts.computed += s == DesignStatus::computed ? 1 : 0;
        counts.extrapolated += s == DesignStatus::extrapolated ? 1 : 0;
    }
}

}  // namespace

// A mission's pairs live in missions_ and leave drives_ empty, so that order must use size() even
// with motors.
std::size_t Answer::ordered() const {
    // Only the pairs of a drive ranking are ordered in part; a catalogue's propellers sort
    // in no time.
    return with_motors() && order() != Order::mission ? drives_.order.size() : size();
}

// i must be below ordered(); nothing checks it. Without motors the motor index is 0 and names no
// motor, so callers must ask with_motors() before using it.
RowIndex Answer::row(std::size_t i) const {
    if (order() == Order::mission) {
        const std::uint32_t c = missions_.order()[i];
        return {missions_.propeller(c), missions_.motor(c)};
    }
    if (with_motors()) {
        const DrivePair& pair = drives_.order[i];
        return {pair.propeller, pair.motor};
    }
    return {order() == Order::closest ? closest_.order[i] : design_.order[i], 0};
}

// With no design point there is no result to look up, so the empty case has to return before index
// 0 is used.
bool Answer::answered_first(std::size_t p) const {
    if (order() == Order::mission) {
        return true;  // every candidate draws its phases, none included
    }
    if (points().empty()) {
        return false;
    }
    return order() == Order::closest ? closest(p, 0).usable
                                     : design(p, 0).status != DesignStatus::none;
}

// Uses rotor_points_, not points(), because the power in the result is for one rotor and the
// thrust must match it. Not-a-number when there is no operating point or the diameter cell holds
// no number. The diameter is in inches: 10 becomes 0.254 m.
double Answer::figure_of_merit(std::size_t p, std::size_t k) const {
    const DesignResult& r = design(p, k);
    const Cell& diameter = catalogue_->tables.DIAMETER[p];
    if (r.status == DesignStatus::none || diameter.kind != Cell::Kind::Number) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return quorrin::figure_of_merit(rotor_points_[k].thrust, r.power, rotor_points_[k].density,
                                    diameter.number * metres_per_inch);
}

double Answer::grams_per_watt(std::size_t p, std::size_t k) const {
    const DesignResult& r = design(p, k);
    return r.status == DesignStatus::none
               ? std::numeric_limits<double>::quiet_NaN()
               : quorrin::grams_per_watt(rotor_points_[k].thrust, r.power);
}

// Judged at the first design point only. A mission has a drive for each phase instead, so its rows
// get the default Drive.
Drive Answer::drive(std::size_t i) const {
    if (!with_motors() || order() == Order::mission) {
        return Drive{};
    }
    const RowIndex r = row(i);
    if (order() == Order::hover) {
        // The rotors' drives on the one supply, as the hover ranking judged them.
        HoverSolver solver;
        // Prepared anew on each call, so reading the drive of many hover rows repeats this work
        // for each.
        solver.prepare(catalogue_->tables, r.propeller);
        const DesignPoint& point = rotor_points_.front();
        return hover_drive(solver, design(r.propeller, 0), point.thrust, point.density,
                           query_.drive.motors[r.motor], query_.drive.supply,
                           query_.lift.rotors.value_or(1), query_.limits.max_extrapolation)
            .drive;
    }
    return quorrin::drive(query_.drive.motors[r.motor], design(r.propeller, 0),
                          query_.drive.supply);
}

double Answer::max_thrust(std::size_t i) const {
    if (!with_motors()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return drives_.max_thrust_of(drives_.order[i]);
}

std::string Answer::drive_reason(std::size_t i) const {
    if (!with_motors()) {
        return {};
    }
    return drive_limit_text(drive(i), query_.drive.motors[row(i).motor], query_.drive.supply);
}

// Points into the answer's own copy of the query, so it must not be used after the answer is gone.
// Null without motors.
const Motor* Answer::motor(std::size_t i) const {
    return with_motors() ? &query_.drive.motors[row(i).motor] : nullptr;
}

// A limiting phase is reported before the mission's energy is looked at, so a row gives one reason
// even if both apply.
std::string Answer::mission_reason(std::size_t i) const {
    if (order() != Order::mission) {
        return {};
    }
    const std::uint32_t c = missions_.order()[i];
    const MissionResult& r = missions_.result(c);
    // A negative limit_phase means that no phase stopped the mission; the cast to an index is
    // valid only past this test.
    if (r.limit_phase >= 0) {
        const auto k = static_cast<std::size_t>(r.limit_phase);
        const PhaseResult phase = missions_.phase(c, k);
        std::string text = "phase " + missions_.mission().phases[k].name + ": ";
        // Without an operating point the propeller is what failed the phase, and its drive has
        // nothing to explain. Otherwise the drive's limit is given, against the supply as shared
        // among the rotors.
        if (phase.point.status == DesignStatus::none) {
            text += phase.point.reason == DesignReason::above_max_rpm
                        ? "above " + query_.max_rpm_name
                        : design_reason_text(phase.point);
        } else {
            text += drive_limit_text(phase.drive, query_.drive.motors[missions_.motor(c)],
                                     shared_supply(query_.drive.supply, missions_.query().rotors));
        }
        return text;
    }
    if (r.reserve < 0) {
        return "takes " + double_text(round_to_significant(r.energy, 3)) + " Wh of the " +
               double_text(round_to_significant(r.energy - r.reserve, 3)) + " Wh usable";
    }
    return {};
}

// The two branches differ because the closest order keeps its reason as text and the others as a
// DesignReason.
std::string Answer::reason(std::size_t p) const {
    // The RPM limit by the query's own name for it.
    const std::string above_limit = "above " + query_.max_rpm_name;
    if (order() == Order::closest) {
        return reasons_of(points().size(), [&](std::size_t k) -> std::optional<std::string> {
            const PointResult& r = closest(p, k);
            if (r.usable) {
                return std::nullopt;
            }
            // The RPM limit is recognised by its exact wording. Should the closest ranking word it
            // differently, the reason would still be shown, but without the query's name for the
            // limit.
            return r.reason == design_reason_text(DesignReason::above_max_rpm) ? above_limit
                                                                               : r.reason;
        });
    }
    return reasons_of(points().size(), [&](std::size_t k) -> std::optional<std::string> {
        const DesignResult& r = design(p, k);
        if (r.status != DesignStatus::none) {
            return std::nullopt;
        }
        return r.reason == DesignReason::above_max_rpm ? above_limit : design_reason_text(r);
    });
}

const std::string& Answer::source(std::size_t p) const {
    const std::vector<std::string>& sources = catalogue_->tables.SOURCE;
    return p < sources.size() ? sources[p] : no_text;
}

const std::vector<std::string>& Answer::warnings(std::size_t p) const {
    return p < catalogue_->warnings.size() ? catalogue_->warnings[p] : no_warnings;
}

// Looks no further than the rows both shown and ordered, since row() has nothing beyond those.
// With motors one propeller can fill several rows: rows of propellers 4, 4, 7, 4, 9 give 4, 7, 9.
std::vector<std::size_t> candidate_propellers(const Answer& answer) {
    std::vector<std::size_t> chosen;
    const std::size_t rows = std::min(answer.query().shown, answer.ordered());
    for (std::size_t i = 0; i < rows && chosen.size() < most_candidates; ++i) {
        const std::size_t p = answer.row(i).propeller;
        if (!answer.answered_first(p) ||
            std::find(chosen.begin(), chosen.end(), p) != chosen.end()) {
            continue;
        }
        chosen.push_back(p);
    }
    return chosen;
}

// A mass, when given, replaces the point's own thrust, and the total is shared equally. For 2 kg
// on four rotors that is 2 * 9.80665 / 4, about 4.90 N each.
double Query::rotor_thrust(const DesignPoint& point) const {
    const double total = lift.mass ? *lift.mass * standard_gravity : point.thrust;
    return total / static_cast<double>(lift.rotors.value_or(1));
}

Answer answer(const Catalogue& catalogue, const Query& query) {
    Answer a;
    // Has to be set before a.order() is asked, which reads this copy. The catalogue is kept by
    // address only.
    a.query_ = query;
    a.catalogue_ = &catalogue;
    a.counts_.propellers = catalogue.tables.STARTNUM.size();
    a.rotor_points_ = query.points;
    // Only this copy is changed, so points() goes on giving the thrust the user asked for.
    for (DesignPoint& point : a.rotor_points_) {
        point.thrust = query.rotor_thrust(point);
    }
    if (a.order() == Order::mission) {
        rank_mission(catalogue, query, a.missions_, a.counts_);
    } else if (a.order() == Order::hover) {
        rank_hover(catalogue, query, a.rotor_points_, a.design_, a.drives_, a.counts_);
    } else if (a.order() == Order::closest) {
        rank_closest(catalogue, query, a.closest_, a.counts_);
    } else {
        rank_design(catalogue, query, a.design_, a.drives_, a.counts_);
    }
    // Runs after the ranking, whose rows and results it reads. Missions are left out because
    // plot_candidates() would treat them as the design order.
    if (query.plot && a.order() != Order::mission) {
        a.candidates_ = plot_candidates(a, candidate_propellers(a));
    }
    return a;
}

}  // namespace quorrin::selection
