#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/match_window.h"
#include "core/performance/design_condition.h"
#include "core/performance/mission.h"
#include "core/performance/motor.h"
#include "core/propeller_filter.h"
#include "core/ranking.h"

namespace quorrin::selection {

// How the propellers are put in order.
enum class Order {
    // The window's closest measured point to each design point, matched within a window.
    closest,
    // The operating point at exactly the design thrust and airspeed; with motors always this.
    design,
    // At airspeed 0: the hover answer from each propeller's static points, by shaft power.
    hover,
    // A mission's phases, each at its own operating point: by the energy it takes.
    mission,
};

// What lifts the aircraft: the rotors sharing the thrust and the mass they carry, both
// optional (empty: the thrust of the design points is the thrust of one rotor).
struct Lift {
    std::optional<std::size_t> rotors;
    std::optional<double> mass;  // kg
};

// The drive turning each propeller: one motor, or a list of them, and their supply.
struct DriveQuery {
    std::vector<Motor> motors;  // empty: the propellers alone
    bool motor_list = false;    // the motors came from a list: each row names its motor
    Supply supply;
};

// One question to a catalogue: the conditions, which propellers, in which order, with which
// drive and within which limits. Every figure is a number already (a density given as an
// altitude has been turned into a density by whoever asks).
struct Query {
    std::vector<DesignPoint> points;  // at least one, each with its density; none with a mission
    // Instead of the points: a flight's phases, those without a density of their own at
    // mission_density.
    std::optional<Mission> mission;
    double mission_density = 0;
    PropellerFilter filter;
    Order order = Order::closest;
    MatchWindow window;  // the closest order's match window
    Score score = Score::min;
    double max_rpm = std::numeric_limits<double>::infinity();
    // How a reason names that limit, "above the RPM limit"; a front end gives its own.
    std::string max_rpm_name = "the RPM limit";
    DriveQuery drive;     // with motors the order is the design order (or the hover's)
    DesignLimits limits;  // beyond them an operating point counts as none
    Lift lift;
    // How many of the first rows will be shown (all when larger than the answer): the
    // plot's candidates are chosen among them.
    std::size_t shown = std::numeric_limits<std::size_t>::max();
    // How many of the first rows the answer puts in order (Answer::ordered); the rest are
    // counted but not ordered. Only a front end that never reads further rows asks for
    // fewer than all: ordering half a million pairs costs more than ranking them.
    std::size_t ordered = std::numeric_limits<std::size_t>::max();
    // Whether the answer prepares the candidates' curves for a plot.
    bool plot = false;

    bool with_motors() const { return !drive.motors.empty(); }
    // The order actually used: the mission order with a mission, the hover order at
    // airspeed 0 (with a drive too), else the design order whenever a drive is given.
    Order effective_order() const {
        return mission                 ? Order::mission
               : order == Order::hover ? Order::hover
               : with_motors()         ? Order::design
                                       : order;
    }
    // The thrust one rotor gives at a point: the lifted mass's weight, or the point's thrust,
    // shared by the rotors.
    double rotor_thrust(const DesignPoint& point) const;
};

}  // namespace quorrin::selection
