#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/ranking.h"

namespace quorrin {

// How the operating point at a design condition was found.
enum class DesignStatus {
    measured,      // at a speed within the slowest and fastest measured speed bands
    extrapolated,  // only a held band (the slowest or fastest) reaches the thrust
    none,          // no operating point: see DesignReason
};

// Why a propeller has no operating point at a design condition.
enum class DesignReason {
    found,               // it has one
    unusable_block,      // its point rows cannot be selected
    no_diameter,         // the DIAMETER cell is not a number > 0
    no_band,             // no speed band has two distinct advance ratios
    airspeed_outside,    // no speed gives an advance ratio within the bands' measured ones
    thrust_not_reached,  // the thrust is not reached at any speed where coefficients exist
    above_max_rpm,       // found, but at an RPM above the limit asked for (set by rankings)
};

// The words of a reason, as the ranking prints them after "none: ".
std::string_view design_reason_text(DesignReason reason);

// The "worse" of two statuses: none over extrapolated over measured.
DesignStatus worse(DesignStatus a, DesignStatus b);

// The operating point of one propeller at one design condition. The numbers are
// not-a-number when status is none.
struct DesignResult {
    DesignStatus status = DesignStatus::none;
    DesignReason reason = DesignReason::no_band;
    double rpm = std::numeric_limits<double>::quiet_NaN();
    double advance_ratio = std::numeric_limits<double>::quiet_NaN();  // J = V / (n D)
    double efficiency = std::numeric_limits<double>::quiet_NaN();     // fraction, J CT / CP
    double power = std::numeric_limits<double>::quiet_NaN();          // shaft power, W
    double torque = std::numeric_limits<double>::quiet_NaN();         // N-m
};

// One measured point of a speed band in coefficient form.
struct BandPoint {
    double J;        // advance ratio
    double CT;       // thrust coefficient
    double CP;       // power coefficient
    double n_per_V;  // 1 / (J D): the speed (1/s) at which one m/s gives this J
};

// A propeller's points at one nominal speed, sorted by J with equal J averaged.
struct SpeedBand {
    double n;           // mean revolutions per second of its rows
    std::size_t first;  // its points in DesignSolver::points()
    std::size_t count;  // at least two
};

// A propeller's curve at its design-condition speed over the advance ratios where its
// coefficients are defined there, in increasing airspeed.
struct DesignCurve {
    std::vector<double> velocity;    // m/s
    std::vector<double> thrust;      // N, at the condition's density
    std::vector<double> efficiency;  // fraction
};

// Finds the operating point of a propeller at a design condition from its measured points
// alone: the lowest speed n > 0 at which rho n^2 D^4 CT(V / (n D), n) equals the thrust,
// with CT and CP linear in J within a speed band and linear in n between neighbouring
// bands (held beyond the slowest and fastest). The solver keeps its buffers between calls,
// so solving every propeller of a catalogue in turn allocates only while the buffers grow
// to the largest block.
class DesignSolver {
  public:
    // Builds the speed bands of propeller p of the tables: found, or the reason the
    // propeller can have no operating point (unusable_block, no_diameter, no_band).
    DesignReason prepare(const PropTables& tables, std::size_t p);

    // The operating point of the propeller last prepared at the condition.
    DesignResult solve(const DesignPoint& condition);

    // Both at once.
    DesignResult solve(const PropTables& tables, std::size_t p, const DesignPoint& condition) {
        prepare(tables, p);
        return solve(condition);
    }

    // The curve of the last solve at its design-condition speed; empty when that solve gave
    // no operating point. Each interval between measured advance ratios is divided into
    // `steps` parts (thrust is linear in J within one, efficiency is not).
    void curve(DesignCurve& out, std::size_t steps = 8) const;

    // The speed bands and their points of the propeller last prepared.
    std::span<const SpeedBand> bands() const { return bands_; }
    std::span<const BandPoint> points() const { return points_; }

  private:
    // Which band coefficients apply over a stretch of speeds: one band (held, or exactly at
    // its speed), or two neighbouring bands interpolated in n; each with the segment of its
    // points (s, s + 1) that holds J.
    struct Piece {
        std::size_t low = 0;
        std::size_t high = no_band;  // no_band: the low band alone
        std::size_t low_segment = 0;
        std::size_t high_segment = 0;
    };
    static constexpr std::size_t no_band = std::numeric_limits<std::size_t>::max();
    struct Coefficients {
        double J;
        double CT;
        double CP;
    };

    bool locate(double n, Piece& piece) const;
    bool segment(std::size_t band, double J, std::size_t& s) const;
    Coefficients evaluate(const Piece& piece, double n) const;  // at the condition's J
    Coefficients evaluate(const Piece& piece, double n, double J) const;
    // The thrust over a piece less the thrust asked for, as a cubic in n.
    struct Excess {
        double c3;
        double c2;
        double c1;
        double thrust;
        double operator()(double n) const { return ((c3 * n + c2) * n + c1) * n - thrust; }
    };
    Excess excess(const Piece& piece) const;
    DesignResult result(const Piece& piece, double n) const;

    struct Row {
        double rpm;
        double J;
        double CT;
        double CP;
        double n_per_V;  // 1 / (J D): the speed at which an airspeed gives this J, per m/s
    };

    DesignReason prepared_ = DesignReason::no_band;
    double D_ = 0.0;  // m

    DesignPoint condition_;
    bool solved_ = false;
    Piece solved_piece_;
    double solved_n_ = 0.0;

    std::vector<Row> rows_;
    std::vector<double> rpm_;
    std::vector<BandPoint> points_;
    std::vector<SpeedBand> bands_;
    std::vector<double> breaks_;
    // Buffers of the sorts.
    std::vector<Row> row_scratch_;
    std::vector<double> break_scratch_;
    std::vector<std::size_t> runs_;
};

}  // namespace quorrin
