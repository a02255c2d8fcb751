#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace quorrin {

// Why a propeller has no operating point at a design condition.
enum class DesignReason {
    found,               // it has one
    unusable_block,      // its point rows cannot be selected
    no_diameter,         // the DIAMETER cell is not a number > 0
    no_band,             // no speed band has two distinct advance ratios
    airspeed_outside,    // no speed gives an advance ratio within the bands' measured ones
    thrust_not_reached,  // the thrust lies between what separate stretches of speed give
    thrust_above,        // every speed with coefficients gives less thrust
    thrust_below,        // every speed with coefficients gives more thrust
    beyond_fastest,      // found, but further above the fastest band than the limit
    beyond_slowest,      // found, but further below the slowest band than the limit
    tip_mach,            // found, but with a tip Mach number above the limit
    above_max_rpm,       // found, but at an RPM above the limit asked for (set by rankings)
    no_forward_flight,   // measured at airspeed 0 only: an empty forward-flight block
    no_static_data,      // hover: fewer than two static RPMs
};

// One measured point of a speed band in coefficient form.
struct BandPoint {
    double J;        // advance ratio
    double CT;       // thrust coefficient
    double CP;       // power coefficient
    double n_per_V;  // 1 / (J D): the speed (1/s) at which one m/s gives this J
};

// The straight lines between a band's point i and point i + 1, kept with point i (the
// band's last point has none): CT = CT_at_zero + CT_slope J, and CP's slope.
struct BandLine {
    double CT_slope;
    double CP_slope;
    double CT_at_zero;
};

// Advance ratios of one speed band within this fraction of each other are one measured J
// (two runs that reported the same J differ by a rounding of the unit conversions).
inline constexpr double equal_advance_ratio = 1e-9;

// A propeller's points at one nominal speed, sorted by J with equal J averaged.
struct SpeedBand {
    double n;           // mean revolutions per second of its rows
    std::size_t first;  // its first point among the propeller's points
    std::size_t count;  // at least two
};

// One propeller's speed bands, as a design-condition solve reads them.
struct PropellerBands {
    // found, or why the propeller can have no operating point (unusable_block,
    // no_forward_flight, no_diameter, no_band).
    DesignReason reason = DesignReason::no_band;
    // With no_diameter and unusable_block neither of these two is known.
    double diameter = 0.0;             // m
    bool computed = false;             // the points are a maker's computed table
    std::span<const SpeedBand> bands;  // by speed, increasing
    std::span<const BandPoint> points;
    std::span<const BandLine> lines;  // one per point
    // Every distinct n_per_V of the points, increasing: times an airspeed, the speeds at
    // which that airspeed gives a measured advance ratio.
    std::span<const double> speeds_per_velocity;
};

// The speed bands of the propellers of a catalogue, each built once from its point rows:
// the rows in coefficient form at the catalogue's reference density (J = V / (n D),
// CT = T / (rho n^2 D^4), CP = P / (rho n^3 D^5)), grouped by nominal speed, sorted by J
// with equal J averaged, and bands of fewer than two points dropped. Every design question
// put to the catalogue reads them instead of its rows.
class DesignBands {
  public:
    DesignBands() = default;
    // Every propeller of the tables, in catalogue order. A propeller's points count as
    // computed where tables.SOURCE says so.
    explicit DesignBands(const PropTables& tables);

    // The propellers held.
    std::size_t size() const { return propellers_.size(); }
    PropellerBands operator[](std::size_t p) const;

    // Forgets every propeller, keeping the buffers.
    void clear();
    // Appends propeller p of the tables; returns its reason.
    DesignReason add(const PropTables& tables, std::size_t p);

  private:
    struct Propeller {
        DesignReason reason;
        bool computed;
        double diameter;
        std::size_t first_band;
        std::size_t bands;
        std::size_t first_point;
        std::size_t points;
        std::size_t first_speed;
        std::size_t speeds;
    };
    struct Row {
        double rpm;
        double J;
        double CT;
        double CP;
        double n_per_V;  // 1 / (J D): the speed at which an airspeed gives this J, per m/s
    };

    DesignReason build(const PropTables& tables, std::size_t p, Propeller& out);

    std::vector<Propeller> propellers_;
    std::vector<SpeedBand> bands_;
    std::vector<BandPoint> points_;
    std::vector<BandLine> lines_;
    std::vector<double> speeds_;
    // Buffers of the building.
    std::vector<Row> rows_;
    std::vector<double> rpm_;
    std::vector<Row> row_scratch_;
    std::vector<double> speed_scratch_;
    std::vector<double> speed_merge_;
    std::vector<std::size_t> runs_;
};

}  // namespace quorrin
