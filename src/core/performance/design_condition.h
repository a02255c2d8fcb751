#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/performance/design_bands.h"
#include "core/ranking.h"
#include "core/units.h"

namespace quorrin {

// How the operating point at a design condition was found.
enum class DesignStatus {
    measured,      // within the measured speeds and advance ratios of measured points
    computed,      // the same within a maker's computed table (its SOURCE text says computed)
    extrapolated,  // beyond the slowest or fastest speed, or from one band where two apply
    none,          // no operating point: see DesignReason
};

// Whether an operating point lies within the data (measured or computed): such points rank
// together, before the extrapolated ones.
constexpr bool within_data(DesignStatus status) {
    return status == DesignStatus::measured || status == DesignStatus::computed;
}

// The bounds beyond which an operating point is not trusted: an answer beyond one of them
// counts as none, its figure in the reason.
//
// 1.5 times beyond the measured speeds keeps the Reynolds and Mach numbers of the blade
// near those of the nearest measured band (CT and CP change little with them there); a
// tip Mach number of 0.7 is where the blade tips of small propellers begin to meet
// compressibility losses that no low-speed measurement shows.
struct DesignLimits {
    double max_extrapolation = 1.5;                   // speed ratio beyond the bands
    double max_tip_mach = 0.7;                        // pi n D over the speed of sound
    double speed_of_sound = standard_speed_of_sound;  // m/s, of the design condition's air
};

// The words of a reason, as the ranking prints them after "none: ". The reasons of a limit
// (beyond_fastest, beyond_slowest, tip_mach) give the figures of design_reason_text(result).
std::string_view design_reason_text(DesignReason reason);

// The "worse" of two statuses: none over extrapolated over computed over measured.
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
    // How far outside the measured speeds n lies: n over the fastest band's speed above
    // it, the slowest band's speed over n below it, 1 within. Set, with tip_mach, also
    // where a limit made the status none.
    double beyond = std::numeric_limits<double>::quiet_NaN();
    double tip_mach = std::numeric_limits<double>::quiet_NaN();  // pi n D / speed of sound
    double limit = std::numeric_limits<double>::quiet_NaN();     // the limit it exceeded
};

// The words of a result's reason with its figures: "needs 2.3× the fastest measured speed
// (limit 1.5×)", "tip Mach 0.93 (limit 0.7)"; empty when it has an operating point.
std::string design_reason_text(const DesignResult& result);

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
// bands (held beyond the slowest and fastest). Strictly between two bands where only one
// of them has the J measured, that band applies alone (extrapolated); where the bands that
// would apply have not, the band nearest in speed that has it applies alone (extrapolated):
// the fastest runs of a tunnel often stop short of the highest J. Where the thrust
// steps at such a change, a thrust within the step is given at the speed of the step with
// the coefficients in proportion, so that the answer never leaves a gap between two
// thrusts it reaches.
//
// The solver reads a propeller's speed bands from a DesignBands built once for the whole
// catalogue, or builds them itself from the tables. It keeps its buffers between calls, so
// solving every propeller of a catalogue in turn allocates only while they grow.
class DesignSolver {
  public:
    // Builds the speed bands of propeller p of the tables: found, or the reason the
    // propeller can have no operating point (unusable_block, no_forward_flight,
    // no_diameter, no_band).
    DesignReason prepare(const PropTables& tables, std::size_t p);

    // The same from bands built before, which must outlive the solver's use of them.
    DesignReason prepare(const DesignBands& bands, std::size_t p);

    // The operating point of the propeller last prepared at the condition, none where it
    // lies beyond the limits.
    DesignResult solve(const DesignPoint& condition, const DesignLimits& limits = {});

    // Both at once.
    DesignResult solve(const PropTables& tables, std::size_t p, const DesignPoint& condition,
                       const DesignLimits& limits = {}) {
        prepare(tables, p);
        return solve(condition, limits);
    }

    // The curve of the last solve at its design-condition speed; empty when that solve gave
    // no operating point. Each interval between measured advance ratios is divided into
    // `steps` parts (thrust is linear in J within one, efficiency is not).
    void curve(DesignCurve& out, std::size_t steps = 8) const;

    // Where the solve's piecewise form changes at airspeed V (m/s), for the propeller last
    // prepared: the speeds (1/s), increasing and distinct, between two neighbours of which
    // one rule gives the coefficients. Below the first and above the last none are defined.
    void speed_breaks(double velocity, std::vector<double>& out);

    // The thrust and power coefficients of the propeller last prepared at speed n (1/s) and
    // airspeed V (m/s), by the rule of the solve; false where it defines none there.
    bool coefficients(double velocity, double n, double& CT, double& CP) const;

    // The same at several speeds within one stretch between neighbouring speed breaks,
    // where one rule holds: located once, at the first of them.
    bool coefficients(double velocity, std::span<const double> n, std::span<double> CT,
                      std::span<double> CP) const;

    // The same for stretches taken in rising speed at a positive airspeed (so their advance
    // ratios fall), as solve() takes them: each located by walking on from where the last
    // call since start_walk() left off, which finds what the searches of coefficients()
    // find without searching again.
    void start_walk();
    bool walked_coefficients(double velocity, std::span<const double> n, std::span<double> CT,
                             std::span<double> CP);

    // The diameter of the propeller last prepared, m.
    double diameter() const { return D_; }

    // The speed bands and their points of the propeller last prepared.
    std::span<const SpeedBand> bands() const { return bands_; }
    std::span<const BandPoint> points() const { return points_; }

  private:
    // Which band coefficients apply over a stretch of speeds: one band (held, exactly at
    // its speed, or alone where its neighbour lacks the J), or two neighbouring bands
    // interpolated in n; each with the segment of its points (s, s + 1) that holds J.
    struct Piece {
        std::size_t low = 0;
        std::size_t high = no_band;  // no_band: the low band alone
        std::size_t low_segment = 0;
        std::size_t high_segment = 0;
        bool alone = false;  // one band strictly between two: its neighbour lacks the J
    };
    static constexpr std::size_t no_band = std::numeric_limits<std::size_t>::max();
    struct Coefficients {
        double J;
        double CT;
        double CP;
    };
    // How locate() finds the band at or above a speed and the segment of a band that holds
    // an advance ratio: Search by binary searches, for any order of calls; Walk, for the
    // calls of one solve at a positive airspeed, whose speeds only rise and advance ratios
    // only fall, by walking on from where the last call left off.
    class Search;
    class Walk;
    // The speed breaks of a solve, read one by one: Merged made as read at a positive
    // airspeed, Listed from speed_breaks().
    class Merged;
    class Listed;

    DesignReason use(const PropellerBands& bands);
    // The first band whose speed is at or above n.
    std::size_t band_at_or_above(double n) const;
    // Where band's points hold J: its segment (s, s + 1), by a binary search.
    bool segment(std::size_t band, double J, std::size_t& s) const;
    // The piece at speed n and advance ratio J.
    template <typename Finder>
    bool locate(double n, double J, Piece& piece, Finder& find) const;
    // The coefficients at the speeds n, all on the piece that holds n[0], found by find.
    template <typename Finder>
    bool coefficients_on_piece(double velocity, std::span<const double> n, std::span<double> CT,
                               std::span<double> CP, Finder& find) const;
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
    DesignResult result(const Coefficients& c, double n, bool alone) const;
    DesignResult limited(DesignResult r, const DesignLimits& limits) const;
    // The solve over the speed breaks.
    template <typename Finder, typename Breaks>
    DesignResult search(const DesignLimits& limits, Finder& find, Breaks& breaks);

    DesignReason prepared_ = DesignReason::no_band;
    double D_ = 0.0;         // m
    bool computed_ = false;  // the points are a maker's computed table
    std::span<const SpeedBand> bands_;
    std::span<const BandPoint> points_;
    std::span<const BandLine> lines_;
    std::span<const double> speeds_per_velocity_;

    DesignPoint condition_;
    bool solved_ = false;
    Piece solved_piece_;
    double solved_n_ = 0.0;

    DesignBands own_;  // the bands built by prepare(tables, p)
    std::vector<double> breaks_;
    std::vector<std::size_t> walked_;  // a Walk's place in each band
    std::size_t walk_band_ = 0;        // and the band it reached
    // Buffers of the sort of speed_breaks() where the airspeed is not positive.
    std::vector<double> break_scratch_;
    std::vector<std::size_t> runs_;
};

}  // namespace quorrin
