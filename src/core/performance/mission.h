#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/performance/design_bands.h"
#include "core/performance/design_condition.h"
#include "core/performance/hover_drive.h"
#include "core/performance/motor.h"

namespace quorrin {

// One phase of a flight: its thrust and airspeed held for its duration.
struct MissionPhase {
    std::string name;
    double duration = 0;  // s, > 0
    double thrust = 0;    // N, of the whole aircraft, > 0
    double velocity = 0;  // m/s, >= 0; 0 is a hover
    // kg/m^3, from the file's density or altitude (and temperature); none: the common one.
    std::optional<double> density;
};

// The phases of a flight, in the order they are flown.
struct Mission {
    std::vector<MissionPhase> phases;
    double duration() const;  // s
};

// Reads a mission: a CSV file (the project's CSV reader, every input's rules) whose header
// names the columns phase, duration, thrust and velocity, and either density or altitude
// (with an optional temperature, degrees C: the standard atmosphere's pressure at that
// temperature, as the rank command's --altitude and --temperature), in any order, matched
// as a motor list's are (any case, '_', '-', '.' and blanks alike, a byte order mark before
// the header skipped); extra columns are ignored and a row may leave density or altitude
// empty for the common density. The figures are numbers as a person types them
// (typed_fields.h), blanks around them allowed. Throws CatalogueError naming the file and
// line for a missing column or one named twice (naming both), a short row, a bad value, a
// phase name holding a control character, or a file without phases.
Mission read_mission(const std::filesystem::path& path);

// One phase of one candidate: the propeller's operating point there and what it takes.
struct PhaseResult {
    // The design-condition answer, or at airspeed 0 the hover answer (core/performance/
    // hover.h); status none: the phase cannot be flown (reason in point.reason).
    DesignResult point;
    bool hover = false;  // a phase at airspeed 0
    Drive drive;         // with a motor: one rotor's drive there (feasible or not)
    // With a source, the power the battery gives up, U_oc I_b (the controller's input power
    // and the battery's own loss); with a motor alone the controllers' input power; else
    // the propellers' shaft power. W, of the whole aircraft.
    double power = std::numeric_limits<double>::quiet_NaN();
    double energy = std::numeric_limits<double>::quiet_NaN();  // Wh: power x duration
    bool feasible = false;  // an operating point, and with a source a feasible drive
};

// A whole mission for one candidate, a propeller with (optionally) a motor.
struct MissionResult {
    DesignStatus status = DesignStatus::none;                   // the worst over the phases
    double energy = std::numeric_limits<double>::quiet_NaN();   // Wh
    double share = std::numeric_limits<double>::quiet_NaN();    // of the usable energy
    double reserve = std::numeric_limits<double>::quiet_NaN();  // Wh left of the usable
    bool feasible = false;  // every phase feasible and the reserve (when known) >= 0
    // The first phase that is infeasible or none; -1 when there is none such.
    std::int32_t limit_phase = -1;
};

// What the mission is flown with: the lift shared by the rotors, the common density, the
// limits of the design-condition answer, and the drive (motors empty: propellers alone).
struct MissionQuery {
    std::size_t rotors = 1;  // the phases' thrust is divided among them; the battery feeds all
    double density = 0;      // kg/m^3, for phases without their own
    DesignLimits limits;
    double max_rpm = std::numeric_limits<double>::infinity();
    std::vector<Motor> motors;
    Supply supply;
};

// The candidates' order and their figures.
//
// Order: feasible missions first by total energy, lowest first; then the infeasible ones by
// total energy; then those with a phase that is none. Ties keep catalogue order, then the
// motor list's. Kept per candidate: its mission's figures; per propeller each phase's
// operating point. A phase's drive and power are derived again for the candidates shown,
// by the same calculation.
class MissionRanking {
  public:
    const Mission& mission() const { return mission_; }
    const MissionQuery& query() const { return query_; }
    std::size_t phases() const { return mission_.phases.size(); }
    std::size_t candidates() const { return results_.size(); }
    std::size_t feasible() const { return feasible_; }
    const std::vector<std::uint32_t>& order() const { return order_; }  // best first

    std::size_t propeller(std::uint32_t candidate) const;
    // The candidate's motor (an index into the query's motors); 0 without motors.
    std::size_t motor(std::uint32_t candidate) const;
    const MissionResult& result(std::uint32_t candidate) const { return results_[candidate]; }
    PhaseResult phase(std::uint32_t candidate, std::size_t k) const;
    // The condition a phase is flown at, per rotor.
    const DesignPoint& condition(std::size_t k) const { return conditions_[k]; }

  private:
    friend MissionRanking rank_missions(const PropTables&, const Mission&, const MissionQuery&,
                                        const std::vector<bool>&, const DesignBands*);
    Mission mission_;
    MissionQuery query_;
    std::vector<DesignPoint> conditions_;    // per phase
    std::vector<std::uint32_t> propellers_;  // ranked, in catalogue order
    std::vector<DesignResult> points_;       // per ranked propeller and phase
    std::vector<MissionResult> results_;     // per candidate: propellers x max(motors, 1)
    std::vector<std::uint32_t> order_;
    std::size_t feasible_ = 0;
};

// The usable energy of a supply: capacity x usable x its open-circuit voltage, Wh; none
// without a source or a capacity.
std::optional<double> usable_energy(const Supply& supply);

// The most candidate phases ranked at once (each a drive to compute; the candidates'
// figures and order are kept).
constexpr std::size_t max_mission_cells = 50'000'000;

// Every kept propeller (kept empty: all), with every motor, flies the mission: one
// DesignSolver answers each forward-flight phase for a propeller (from bands, the
// catalogue's speed bands built once, when given; else from the tables' rows), one
// HoverSolver each hover phase (airspeed 0, from its static points), the drive each phase
// for each motor. Throws std::length_error, naming the counts, for more than
// max_mission_cells candidate phases.
MissionRanking rank_missions(const PropTables& tables, const Mission& mission,
                             const MissionQuery& query, const std::vector<bool>& kept = {},
                             const DesignBands* bands = nullptr);

}  // namespace quorrin
