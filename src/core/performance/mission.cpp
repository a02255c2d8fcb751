/*
 * Loads a flight plan from CSV and orders propeller and motor combinations by the energy they need
 * to fly it. read_mission turns each row after the header into a phase. rank_missions then solves
 * every chosen propeller at every phase, adds up the energy with each motor, and sorts the totals
 * into a MissionRanking. The ranking keeps the solved points but not the drives, so phase() works
 * a drive out again from the stored point. Everything is tied together by the candidate number,
 * the propeller's position among the ranked ones times the motor count (at least 1) plus the
 * motor's index.
 */
#include "core/performance/mission.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "core/atmosphere.h"
#include "core/catalogue/importers/csv.h"
#include "core/catalogue/importers/typed_fields.h"
#include "core/errors.h"
#include "core/performance/design_ranking.h"
#include "core/performance/hover.h"
#include "core/quoted_field.h"
#include "core/radix_sort.h"
#include "core/units.h"

namespace quorrin {

namespace {

// The values index column_names and the vector that header_columns returns, so the order here and
// in the array must match. The compulsory columns come first because the header check runs over
// the indices below required.
enum Column : std::size_t { phase, duration, thrust, velocity, density, altitude, temperature };
constexpr std::array<const char*, 7> column_names = {
    "phase", "duration", "thrust", "velocity", "density", "altitude", "temperature"};
constexpr std::size_t required = 4;  // phase to velocity
constexpr const char* expected = "phase,duration,thrust,velocity and density or altitude";

// The power a phase takes of the whole aircraft (PhaseResult::power), W: rotors times one
// rotor's; not-a-number without an operating point. The ranking and the phases it shows
// compute it here alike.
double aircraft_power(const DesignResult& point, const Drive* drive, const Supply& supply,
                      double rotors) {
    if (point.status == DesignStatus::none) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Without a motor there is no electrical side, and the figure is the shaft power alone.
    if (drive == nullptr) {
        return point.power * rotors;
    }
    // The battery gives up its charge at its open-circuit voltage: U_oc I_b, the
    // controller's input and the battery's own loss.
    return (supply.voltage ? *supply.voltage * drive->battery_current : drive->battery_power) *
           rotors;
}

}  // namespace

double Mission::duration() const {
    double t = 0;
    for (const MissionPhase& p : phases) {
        t += p.duration;
    }
    return t;
}

// The header is checked in full before any row is read, and the first bad value ends the reading
// with an exception, so a caller never receives part of a mission.
Mission read_mission(const std::filesystem::path& path) {
    const CsvTable table = read_csv_file(path);
    const std::string& file = table.display_name;
    if (table.records.empty()) {
        throw CatalogueError(file + ": the mission is empty; its first line names the columns " +
                             expected);
    }
    const CsvRecord header = table.records.front();
    const std::string at_header = line_location(file, header.line) + ": ";
    // One past the last header field, which no real column can have; it marks a column the header
    // does not name.
    const std::size_t absent = header.fields.size();
    const std::vector<std::size_t> column = header_columns(header, column_names, at_header);
    for (std::size_t c = 0; c < required; ++c) {
        if (column[c] == absent) {
            throw CatalogueError(at_header + "the header has no column \"" + column_names[c] +
                                 "\" (expected " + expected + ")");
        }
    }
    // Either column settles the phase's density, so a file with both could contradict itself.
    if (column[density] != absent && column[altitude] != absent) {
        throw CatalogueError(at_header +
                             "the header names both density and altitude; give one of them");
    }
    // A temperature only adjusts the density worked out from an altitude and means nothing alone.
    if (column[temperature] != absent && column[altitude] == absent) {
        throw CatalogueError(at_header + "a temperature column needs an altitude column");
    }

    Mission mission;
    // Record 0 is the header, so the phases start at record 1.
    for (std::size_t r = 1; r < table.records.size(); ++r) {
        const CsvRecord record = table.records[r];
        const std::string where = line_location(file, record.line) + ": ";
        // A column missing from the header reads as an empty field, the same as a blank cell, so
        // the optional columns need no separate case below. A row too short for a column the
        // header does name is an error, but only once that column is asked for: a row that lacks
        // just its ignored extra columns is accepted.
        const auto field = [&](std::size_t c) -> std::string_view {
            if (column[c] == absent) {
                return {};
            }
            if (column[c] >= record.fields.size()) {
                throw CatalogueError(where + "the row has no " + column_names[c] + " field");
            }
            return without_blanks(record.fields[column[c]].text);
        };
        const auto number = [&](std::size_t c) {
            return typed_field(field(c), where, column_names[c]);
        };
        const auto positive = [&](std::size_t c, const char* unit) {
            const double x = number(c);
            // Written as a negation so that a not-a-number, for which every comparison is false,
            // is refused along with zero and negatives.
            if (!(x > 0)) {
                throw CatalogueError(where + column_names[c] + " " + quoted_field(field(c)) +
                                     " is not a positive number of " + unit);
            }
            return x;
        };
        MissionPhase p;
        p.name = field(phase);
        if (p.name.empty()) {
            throw CatalogueError(where + "the phase has no name");
        }
        if (const std::string bad = forbidden_in_name(p.name); !bad.empty()) {
            throw CatalogueError(where + "the phase name " + quoted_field(p.name) +
                                 " holds the character " + bad +
                                 " (a control character or a byte order mark), which no name "
                                 "may hold");
        }
        p.duration = positive(duration, "seconds");
        p.thrust = positive(thrust, "newtons");
        p.velocity = number(velocity);
        // Zero is allowed, since it marks a hover and later selects the hover solver.
        if (p.velocity < 0) {
            throw CatalogueError(where + "velocity " + quoted_field(field(velocity)) +
                                 " is below 0 m/s");
        }
        // A density in the row is used as it stands; otherwise an altitude is converted to one.
        // With both empty the phase keeps no density and rank_missions puts the query's common
        // density in its place.
        if (!field(density).empty()) {
            p.density = positive(density, "kg/m^3");
        } else if (!field(altitude).empty()) {
            const double h = number(altitude);
            try {
                p.density = field(temperature).empty()
                                ? isa_density(h)
                                : density_at_temperature(h, number(temperature));
            } catch (const std::exception& error) {
                throw CatalogueError(where + error.what());
            }
            // The first test catches zero, negatives and not-a-number, the second infinity. A
            // density that passes is a usable figure for the solvers.
            if (!(*p.density > 0) || !std::isfinite(*p.density)) {
                throw CatalogueError(where +
                                     "the air at that altitude and temperature has no "
                                     "density above 0");
            }
        } else if (!field(temperature).empty()) {
            throw CatalogueError(where + "a temperature needs an altitude");
        }
        mission.phases.push_back(std::move(p));
    }
    // Reached when the file has a header and no rows after it.
    if (mission.phases.empty()) {
        throw CatalogueError(file + ": the mission holds no phase");
    }
    return mission;
}

// The capacity in Ah times the usable fraction times the open-circuit voltage: 5000 mAh at 14.8 V
// with 0.8 usable gives 5 x 0.8 x 14.8 = 59.2 Wh.
std::optional<double> usable_energy(const Supply& supply) {
    if (!supply.voltage || !supply.capacity_mah) {
        return std::nullopt;
    }
    return *supply.capacity_mah / milliamps_per_amp * supply.usable * *supply.voltage;
}

// Motors vary fastest in the candidate number. With 3 motors, candidate 7 is position 7 / 3 = 2
// among the ranked propellers and motor 7 % 3 = 1. The position is then mapped through propellers_
// to the index in the tables, which differs from it as soon as a propeller was filtered out.
// Without motors the divisor is 1.
std::size_t MissionRanking::propeller(std::uint32_t candidate) const {
    const std::size_t per = std::max<std::size_t>(query_.motors.size(), 1);
    return propellers_[candidate / per];
}

std::size_t MissionRanking::motor(std::uint32_t candidate) const {
    return query_.motors.empty() ? 0 : candidate % query_.motors.size();
}

// Rebuilds one phase's figures from the stored point with the same shared supply and power rule
// that rank_missions used, so the energies agree with the candidate's total. Neither the candidate
// nor k is checked; both must be in range.
PhaseResult MissionRanking::phase(std::uint32_t candidate, std::size_t k) const {
    const std::size_t per = std::max<std::size_t>(query_.motors.size(), 1);
    PhaseResult r;
    r.point = points_[(candidate / per) * phases() + k];
    r.hover = mission_.phases[k].velocity == 0;
    r.feasible = r.point.status != DesignStatus::none;
    // The drive stays at its defaults when there is no motor or no operating point, and
    // feasibility then rests on the point alone.
    if (!query_.motors.empty() && r.feasible) {
        r.drive = drive(query_.motors[motor(candidate)], r.point,
                        shared_supply(query_.supply, query_.rotors));
        r.feasible = r.drive.feasible;
    }
    // A rotor count of 0 is treated as 1, as in rank_missions; the two must agree for the powers
    // to match.
    const auto rotors = static_cast<double>(std::max<std::size_t>(query_.rotors, 1));
    r.power =
        aircraft_power(r.point, query_.motors.empty() ? nullptr : &r.drive, query_.supply, rotors);
    // Watts times seconds over 3600 gives Wh: 300 W for 120 s is 10 Wh. A phase without an
    // operating point has a not-a-number power, which carries into its energy.
    r.energy = r.power * mission_.phases[k].duration / seconds_per_hour;
    return r;
}

// Works in four passes: choose the propellers, solve their points at every phase, total each
// motor's energy over those points, and sort. Points depend on the propeller alone, so they are
// solved once and shared by all its motors.
MissionRanking rank_missions(const PropTables& tables, const Mission& mission,
                             const MissionQuery& query, const std::vector<bool>& kept,
                             const DesignBands* bands) {
    MissionRanking ranking;
    // The ranking holds its own copies because phase() and motor() read them long after this call,
    // when the caller's objects may be gone.
    ranking.mission_ = mission;
    ranking.query_ = query;
    const std::size_t phases = mission.phases.size();
    const std::size_t propellers = tables.STARTNUM.size();
    for (std::size_t p = 0; p < propellers; ++p) {
        // An empty filter keeps everything, while a filter shorter than the tables drops the
        // propellers beyond its end.
        if (kept.empty() || (p < kept.size() && kept[p])) {
            ranking.propellers_.push_back(static_cast<std::uint32_t>(p));
        }
    }
    const std::size_t per = std::max<std::size_t>(query.motors.size(), 1);
    const std::size_t candidates = ranking.propellers_.size() * per;
    // Dividing the maximum avoids a product of candidates and phases that could overflow. With 4
    // phases, 12,500,000 candidates pass and one more throws. For a mission with phases this bound
    // also keeps every candidate number within 32 bits, as the casts below need.
    if (phases > 0 && candidates > max_mission_cells / phases) {
        throw std::length_error(std::to_string(ranking.propellers_.size()) + " propellers with " +
                                std::to_string(query.motors.size()) + " motors over " +
                                std::to_string(phases) + " phases are more than " +
                                std::to_string(max_mission_cells) + " phase results");
    }
    const auto rotors = static_cast<double>(std::max<std::size_t>(query.rotors, 1));
    for (const MissionPhase& p : mission.phases) {
        // The solvers work on a single rotor, so 20 N on 4 rotors becomes 5 N here; aircraft_power
        // multiplies the rotors back in.
        ranking.conditions_.push_back(
            {p.thrust / rotors, p.velocity, p.density.value_or(query.density)});
    }

    // Every propeller's operating point at every phase: the design-condition answer in
    // forward flight, the hover answer from its static points at airspeed 0; one solver of
    // each for all.
    const bool hovers = std::any_of(mission.phases.begin(), mission.phases.end(),
                                    [](const MissionPhase& p) { return p.velocity == 0; });
    // One row of phases per ranked propeller: phase k of position i is at i * phases + k, the
    // layout phase() also relies on.
    ranking.points_.resize(ranking.propellers_.size() * phases);
    DesignSolver solver;
    HoverSolver hover;
    for (std::size_t i = 0; i < ranking.propellers_.size(); ++i) {
        if (bands != nullptr) {
            solver.prepare(*bands, ranking.propellers_[i]);
        } else {
            solver.prepare(tables, ranking.propellers_[i]);
        }
        // Prepared only when some phase has airspeed 0. The test in hovers must stay the same as
        // the one that picks the solver below, or hover.solve could run without its propeller.
        // Static points come from the tables even when bands are given.
        if (hovers) {
            hover.prepare(tables, ranking.propellers_[i]);
        }
        for (std::size_t k = 0; k < phases; ++k) {
            const DesignPoint& condition = ranking.conditions_[k];
            DesignResult& r = ranking.points_[i * phases + k];
            r = condition.velocity == 0
                    ? hover.solve(condition.thrust, condition.density, query.limits)
                    : solver.solve(condition, query.limits);
            // Applied to the stored point itself, so the totals below and later calls of phase()
            // see the same result.
            limit_rpm(r, query.max_rpm);
        }
    }

    // Each drive is computed for one rotor on its share of the supply, but the usable energy is
    // taken from the whole supply, because the mission's energy is summed for the whole aircraft.
    const Supply each = shared_supply(query.supply, query.rotors);
    const std::optional<double> usable = usable_energy(query.supply);
    ranking.results_.resize(candidates);
    for (std::size_t i = 0; i < ranking.propellers_.size(); ++i) {
        const DesignResult* const points = &ranking.points_[i * phases];
        // The propeller's worst status and its first phase without an operating point, the
        // same with every motor.
        DesignStatus status = phases == 0 ? DesignStatus::none : DesignStatus::measured;
        // The value phases stands for no such phase found yet.
        std::size_t first_none = phases;
        for (std::size_t k = 0; k < phases; ++k) {
            status = worse(status, points[k].status);
            if (points[k].status == DesignStatus::none && first_none == phases) {
                first_none = k;
            }
        }
        for (std::size_t m = 0; m < per; ++m) {
            const std::size_t c = i * per + m;
            MissionResult& result = ranking.results_[c];
            result.status = status;
            // Energy, share and reserve keep their not-a-number defaults here. If phase 3 has no
            // operating point but this motor's drive already fails in phase 1, limit_phase is 1,
            // which is why the drives before first_none are still tried. Only a mission without
            // phases leaves it at -1.
            if (status == DesignStatus::none) {
                // None, whatever the phases take: the first phase that is infeasible or none
                // limits it.
                std::size_t limit = first_none;
                // The check for motors is needed because the loop over m runs once even when the
                // list is empty.
                for (std::size_t k = 0; k < first_none && !query.motors.empty(); ++k) {
                    if (!drive(query.motors[m], points[k], each).feasible) {
                        limit = k;
                        break;
                    }
                }
                result.limit_phase = limit < phases ? static_cast<std::int32_t>(limit) : -1;
                continue;
            }
            double energy = 0;
            bool flyable = true;
            // The sum goes on past an infeasible phase, since infeasible candidates are ordered by
            // their total energy too.
            for (std::size_t k = 0; k < phases; ++k) {
                const DesignResult& point = points[k];
                bool ok = true;
                double power = 0;
                if (query.motors.empty()) {
                    power = aircraft_power(point, nullptr, query.supply, rotors);
                } else {
                    const Drive d = drive(query.motors[m], point, each);
                    ok = d.feasible;
                    power = aircraft_power(point, &d, query.supply, rotors);
                }
                energy += power * mission.phases[k].duration / seconds_per_hour;
                // The default of -1 means not set yet, so only the first failing phase is
                // recorded. A mission that fails on its reserve alone keeps -1.
                if (!ok && result.limit_phase < 0) {
                    result.limit_phase = static_cast<std::int32_t>(k);
                }
                flyable = flyable && ok;
            }
            // An infeasible drive may leave a phase without a battery current.
            result.energy =
                std::isfinite(energy) ? energy : std::numeric_limits<double>::quiet_NaN();
            if (usable) {
                // With 60 Wh usable, a mission of 45 Wh has a share of 0.75 and a reserve of 15
                // Wh. A mission beyond the battery gets a share above 1 and a negative reserve.
                result.share = result.energy / *usable;
                result.reserve = *usable - result.energy;
            }
            // The negated test lets an unknown reserve pass, as it is not-a-number without a
            // source or a capacity; writing it as reserve >= 0 would make every such candidate
            // infeasible. A reserve of exactly 0 is enough.
            result.feasible = flyable && !(result.reserve < 0);
            ranking.feasible_ += result.feasible ? 1 : 0;
        }
    }

    // Feasible, infeasible, none; within each by energy (not-a-number last); ties in
    // candidate order. Each candidate's key is gathered once into its group, in candidate
    // order, and the first two groups sorted stably by energy; the none keep their order.
    struct Key {
        std::uint64_t energy;  // ordered_bits; not-a-number as infinity, the rest finite
        std::uint32_t candidate;
    };
    std::array<std::vector<Key>, 3> groups;
    for (std::size_t c = 0; c < candidates; ++c) {
        const MissionResult& r = ranking.results_[c];
        // Group 0 is feasible, 1 infeasible and 2 without an operating point in some phase; the
        // groups are joined in that order.
        const int g = r.status == DesignStatus::none ? 2 : r.feasible ? 0 : 1;
        groups[static_cast<std::size_t>(g)].push_back(
            {ordered_bits(std::isnan(r.energy) ? std::numeric_limits<double>::infinity()
                                               : r.energy),
             static_cast<std::uint32_t>(c)});
    }
    ranking.order_.clear();
    ranking.order_.reserve(candidates);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<Key>& keys = groups[g];
        if (g < 2) {
            radix_sort(keys, [](const Key& key) { return key.energy; });
        }
        for (const Key& key : keys) {
            ranking.order_.push_back(key.candidate);
        }
        // Swapping with an empty vector frees the group's memory before the next one is sorted,
        // where clear() would keep its capacity.
        std::vector<Key>().swap(keys);
    }
    return ranking;
}

}  // namespace quorrin
