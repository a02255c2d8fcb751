#include "core/performance/design_condition.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "core/number_text.h"
#include "core/performance/natural_merge.h"
#include "core/units.h"

namespace quorrin {

namespace {

// A figure of a reason: two decimals at most, no trailing zeros ("2.3", "0.93", "1.5").
std::string figure(double x) {
    std::string text = rounded_text(x, 2);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

double linear(double x0, double y0, double x1, double y1, double x) {
    return y0 + (x - x0) * ((y1 - y0) / (x1 - x0));
}

}  // namespace

std::string_view design_reason_text(DesignReason reason) {
    switch (reason) {
        case DesignReason::found:
            return "";
        case DesignReason::unusable_block:
            return "its point rows cannot be selected";
        case DesignReason::no_diameter:
            return "no numeric diameter";
        case DesignReason::no_band:
            return "no speed band with two points";
        case DesignReason::airspeed_outside:
            return "airspeed beyond the advance ratios measured";
        case DesignReason::thrust_not_reached:
            return "the thrust is not reached";
        case DesignReason::thrust_above:
            return "thrust above what it gives within the limits";
        case DesignReason::thrust_below:
            return "thrust below the least it gives at this airspeed before windmilling";
        case DesignReason::beyond_fastest:
            return "needs more than the limit above the fastest measured speed";
        case DesignReason::beyond_slowest:
            return "needs more than the limit below the slowest measured speed";
        case DesignReason::tip_mach:
            return "tip Mach number above the limit";
        case DesignReason::above_max_rpm:
            return "above the RPM limit";
        case DesignReason::no_forward_flight:
            return "no forward-flight data";
        case DesignReason::no_static_data:
            return "no static data";
    }
    return "";
}

std::string design_reason_text(const DesignResult& result) {
    if (result.status != DesignStatus::none) {
        return "";
    }
    switch (result.reason) {
        case DesignReason::beyond_fastest:
            return "needs " + figure(result.beyond) + "\u00d7 the fastest measured speed (limit " +
                   figure(result.limit) + "\u00d7)";
        case DesignReason::beyond_slowest:
            return "needs " + figure(result.beyond) +
                   "\u00d7 below the slowest measured speed (limit " + figure(result.limit) +
                   "\u00d7)";
        case DesignReason::tip_mach:
            return "tip Mach " + figure(result.tip_mach) + " (limit " + figure(result.limit) + ")";
        default:
            return std::string(design_reason_text(result.reason));
    }
}

DesignStatus worse(DesignStatus a, DesignStatus b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

DesignReason DesignSolver::prepare(const PropTables& tables, std::size_t p) {
    own_.clear();
    own_.add(tables, p);
    return use(own_[0]);
}

DesignReason DesignSolver::prepare(const DesignBands& bands, std::size_t p) {
    return use(bands[p]);
}

DesignReason DesignSolver::use(const PropellerBands& bands) {
    solved_ = false;
    prepared_ = bands.reason;
    // A propeller without a usable block or diameter leaves them as they were.
    if (bands.reason != DesignReason::unusable_block &&
        bands.reason != DesignReason::no_forward_flight &&
        bands.reason != DesignReason::no_diameter) {
        D_ = bands.diameter;
        computed_ = bands.computed;
    }
    bands_ = bands.bands;
    points_ = bands.points;
    lines_ = bands.lines;
    speeds_per_velocity_ = bands.speeds_per_velocity;
    return prepared_;
}

std::size_t DesignSolver::band_at_or_above(double n) const {
    const auto above = std::lower_bound(bands_.begin(), bands_.end(), n,
                                        [](const SpeedBand& b, double x) { return b.n < x; });
    return static_cast<std::size_t>(above - bands_.begin());
}

bool DesignSolver::segment(std::size_t band, double J, std::size_t& s) const {
    const SpeedBand& b = bands_[band];
    const BandPoint* const begin = points_.data() + b.first;
    const BandPoint* const end = begin + b.count;
    if (!(J >= begin->J && J <= (end - 1)->J)) {
        return false;
    }
    // The last point at or below J, kept one short of the end so that (s, s + 1) exists.
    const BandPoint* const above =
        std::upper_bound(begin, end, J, [](double x, const BandPoint& q) { return x < q.J; });
    s = std::min(static_cast<std::size_t>(above - begin), b.count - 1) - 1;
    return true;
}

class DesignSolver::Search {
  public:
    explicit Search(const DesignSolver& solver) : solver_(solver) {}
    std::size_t band(double n) const { return solver_.band_at_or_above(n); }
    bool segment(std::size_t band, double J, std::size_t& s) const {
        return solver_.segment(band, J, s);
    }

  private:
    const DesignSolver& solver_;
};

// For speeds that never fall and advance ratios that never rise from one call to the next,
// the band at or above the speed only moves up, and within each band the first point above
// J only moves down: each is walked on from where the last call left it, which finds what
// the binary searches find.
// The places are kept in the solver, so that a walk may go on over several calls.
class DesignSolver::Walk {
  public:
    // A walk from the slowest band and each band's highest J on; resumed, from where the
    // last one left off.
    explicit Walk(DesignSolver& solver, bool resume = false) : solver_(solver) {
        if (resume) {
            return;
        }
        solver.walk_band_ = 0;
        solver.walked_.resize(solver.bands_.size());
        for (std::size_t b = 0; b < solver.bands_.size(); ++b) {
            solver.walked_[b] = solver.bands_[b].count;
        }
    }
    std::size_t band(double n) {
        const std::span<const SpeedBand> bands = solver_.bands_;
        std::size_t& band = solver_.walk_band_;
        while (band < bands.size() && bands[band].n < n) {
            ++band;
        }
        return band;
    }
    bool segment(std::size_t band, double J, std::size_t& s) const {
        const SpeedBand& b = solver_.bands_[band];
        const BandPoint* const begin = solver_.points_.data() + b.first;
        if (!(J >= begin->J && J <= begin[b.count - 1].J)) {
            return false;
        }
        std::size_t& above = solver_.walked_[band];
        while (above > 0 && J < begin[above - 1].J) {
            --above;
        }
        s = std::min(above, b.count - 1) - 1;
        return true;
    }

  private:
    DesignSolver& solver_;
};

// The speed breaks at a positive airspeed, in increasing order and each once, made as they
// are read: the bands' speeds merged with the airspeed times the speeds per airspeed (both
// increasing), as speed_breaks() lists them.
class DesignSolver::Merged {
  public:
    Merged(const DesignSolver& solver, double velocity)
        : bands_(solver.bands_), per_V_(solver.speeds_per_velocity_), V_(velocity) {}
    bool next(double& x) {
        while (i_ < bands_.size() || j_ < per_V_.size()) {
            const double y =
                j_ == per_V_.size() || (i_ < bands_.size() && bands_[i_].n <= V_ * per_V_[j_])
                    ? bands_[i_++].n
                    : V_ * per_V_[j_++];
            if (!any_ || y != last_) {
                any_ = true;
                last_ = y;
                x = y;
                return true;
            }
        }
        return false;
    }

  private:
    std::span<const SpeedBand> bands_;
    std::span<const double> per_V_;
    double V_;
    std::size_t i_ = 0;
    std::size_t j_ = 0;
    bool any_ = false;
    double last_ = 0;
};

// The speed breaks of a list.
class DesignSolver::Listed {
  public:
    explicit Listed(const std::vector<double>& breaks) : breaks_(breaks) {}
    bool next(double& x) {
        if (i_ == breaks_.size()) {
            return false;
        }
        x = breaks_[i_++];
        return true;
    }

  private:
    const std::vector<double>& breaks_;
    std::size_t i_ = 0;
};

template <typename Finder>
bool DesignSolver::locate(double n, double J, Piece& piece, Finder& find) const {
    // The first band at or above n.
    const std::size_t k = find.band(n);
    // Where the bands that apply lack the J, the band nearest in speed that has it applies
    // alone (extrapolated): the J was measured, only at another speed. Bands below
    // below_end and from above_begin on are tried, nearest speed ratio first.
    const auto covers = [&](std::size_t band) {
        const SpeedBand& b = bands_[band];
        return J >= points_[b.first].J && J <= points_[b.first + b.count - 1].J;
    };
    const auto nearest = [&](std::size_t below_end, std::size_t above_begin) {
        std::size_t s = 0;
        if (n > 0) {
            // Down and up alike the speed ratios rise band by band, so the first band in
            // that order with the J is the nearer of the nearest below with it and the
            // nearest above with it.
            std::size_t lo = below_end;
            while (lo > 0 && !covers(lo - 1)) {
                --lo;
            }
            std::size_t hi = above_begin;
            while (hi < bands_.size() && !covers(hi)) {
                ++hi;
            }
            if (lo == 0 && hi == bands_.size()) {
                return false;
            }
            const bool take_low =
                lo > 0 && (hi == bands_.size() || n / bands_[lo - 1].n <= bands_[hi].n / n);
            const std::size_t band = take_low ? lo - 1 : hi;
            find.segment(band, J, s);
            piece = {band, no_band, s, 0, true};
            return true;
        }
        for (std::size_t lo = below_end, hi = above_begin; lo > 0 || hi < bands_.size();) {
            const double down = lo > 0 ? n / bands_[lo - 1].n : 0;
            const double up = hi < bands_.size() ? bands_[hi].n / n : 0;
            const bool take_low = lo > 0 && (hi >= bands_.size() || down <= up);
            const std::size_t band = take_low ? --lo : hi++;
            if (find.segment(band, J, s)) {
                piece = {band, no_band, s, 0, true};
                return true;
            }
        }
        return false;
    };
    if (k == bands_.size()) {
        piece = {bands_.size() - 1, no_band, 0, 0, false};
        return find.segment(piece.low, J, piece.low_segment) ||
               nearest(bands_.size() - 1, bands_.size());
    }
    if (k == 0 || bands_[k].n == n) {
        piece = {k, no_band, 0, 0, false};
        return find.segment(piece.low, J, piece.low_segment) || nearest(k, k + 1);
    }
    piece = {k - 1, k, 0, 0, false};
    const bool low = find.segment(piece.low, J, piece.low_segment);
    const bool high = find.segment(piece.high, J, piece.high_segment);
    if (low && high) {
        return true;
    }
    // Only one neighbour has the J measured: it applies alone.
    if (low) {
        piece = {k - 1, no_band, piece.low_segment, 0, true};
        return true;
    }
    if (high) {
        piece = {k, no_band, piece.high_segment, 0, true};
        return true;
    }
    return nearest(k - 1, k + 1);
}

DesignSolver::Coefficients DesignSolver::evaluate(const Piece& piece, double n) const {
    return evaluate(piece, n, condition_.velocity / (n * D_));
}

DesignSolver::Coefficients DesignSolver::evaluate(const Piece& piece, double n, double J) const {
    // linear() of the segment's ends, with the slopes worked out once.
    const auto at = [&](std::size_t band, std::size_t s, double& CT, double& CP) {
        const std::size_t i = bands_[band].first + s;
        const BandPoint& a = points_[i];
        CT = a.CT + (J - a.J) * lines_[i].CT_slope;
        CP = a.CP + (J - a.J) * lines_[i].CP_slope;
    };
    Coefficients c{J, 0, 0};
    at(piece.low, piece.low_segment, c.CT, c.CP);
    if (piece.high != no_band) {
        double CT = 0;
        double CP = 0;
        at(piece.high, piece.high_segment, CT, CP);
        const double n0 = bands_[piece.low].n;
        const double n1 = bands_[piece.high].n;
        c.CT = linear(n0, c.CT, n1, CT, n);
        c.CP = linear(n0, c.CP, n1, CP, n);
    }
    return c;
}

DesignSolver::Excess DesignSolver::excess(const Piece& piece) const {
    // With CT = A + B J in a band's segment and J = c / n (c = V / D), n^2 CT is
    // A n^2 + B c n for one band; between two bands, with t = k (n - n0), it is
    // n^2 (CT0 + t (CT1 - CT0)), a cubic in n. The root search evaluates it without a
    // division.
    const double c = condition_.velocity / D_;
    const BandLine& low = lines_[bands_[piece.low].first + piece.low_segment];
    const double A0 = low.CT_at_zero;
    const double B0 = low.CT_slope;
    double c3 = 0;
    double c2 = A0;
    double c1 = B0 * c;
    if (piece.high != no_band) {
        const BandLine& high = lines_[bands_[piece.high].first + piece.high_segment];
        const double A1 = high.CT_at_zero;
        const double B1 = high.CT_slope;
        const double n0 = bands_[piece.low].n;
        const double k = 1 / (bands_[piece.high].n - n0);
        const double dA = A1 - A0;
        const double dB = B1 - B0;
        c3 = k * dA;
        c2 = A0 + k * (dB * c - n0 * dA);
        c1 = B0 * c - k * n0 * dB * c;
    }
    const double D2 = D_ * D_;
    const double scale = condition_.density * D2 * D2;
    return {scale * c3, scale * c2, scale * c1, condition_.thrust};
}

DesignResult DesignSolver::result(const Coefficients& c, double n, bool alone) const {
    DesignResult r;
    const double slowest = bands_.front().n;
    const double fastest = bands_.back().n;
    r.beyond = n > fastest ? n / fastest : n < slowest ? slowest / n : 1.0;
    r.status = alone || r.beyond != 1.0 ? DesignStatus::extrapolated
               : computed_              ? DesignStatus::computed
                                        : DesignStatus::measured;
    r.reason = DesignReason::found;
    r.rpm = seconds_per_minute * n;
    r.advance_ratio = c.J;
    r.efficiency = c.J * c.CT / c.CP;
    r.power = c.CP * condition_.density * n * n * n * std::pow(D_, 5);
    r.torque = r.power / (2 * std::numbers::pi * n);
    return r;
}

DesignResult DesignSolver::limited(DesignResult r, const DesignLimits& limits) const {
    const double n = r.rpm / seconds_per_minute;
    r.tip_mach = std::numbers::pi * n * D_ / limits.speed_of_sound;
    DesignReason reason = DesignReason::found;
    if (r.beyond > limits.max_extrapolation) {
        reason = n > bands_.back().n ? DesignReason::beyond_fastest : DesignReason::beyond_slowest;
        r.limit = limits.max_extrapolation;
    } else if (r.tip_mach > limits.max_tip_mach) {
        reason = DesignReason::tip_mach;
        r.limit = limits.max_tip_mach;
    }
    if (reason == DesignReason::found) {
        return r;
    }
    DesignResult none;
    none.reason = reason;
    none.beyond = r.beyond;
    none.tip_mach = r.tip_mach;
    none.limit = r.limit;
    return none;
}

void DesignSolver::speed_breaks(double velocity, std::vector<double>& out) {
    // Every band's speed, and every speed at which the airspeed gives one of a band's
    // measured advance ratios.
    out.clear();
    if (velocity > 0) {
        Merged breaks(*this, velocity);
        for (double x = 0; breaks.next(x);) {
            out.push_back(x);
        }
        return;
    }
    for (const SpeedBand& b : bands_) {
        out.push_back(b.n);
    }
    // Each band's speeds fall as its J rises, so taken from its last point they form one
    // rising run, and the sort merges the runs.
    for (const SpeedBand& b : bands_) {
        for (std::size_t i = b.count; i > 0; --i) {
            out.push_back(velocity * points_[b.first + i - 1].n_per_V);
        }
    }
    detail::natural_merge_sort(out, 0, out.size(), break_scratch_, runs_, std::less<double>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool DesignSolver::coefficients(double velocity, double n, double& CT, double& CP) const {
    return coefficients(velocity, std::span<const double>(&n, 1), std::span<double>(&CT, 1),
                        std::span<double>(&CP, 1));
}

template <typename Finder>
bool DesignSolver::coefficients_on_piece(double velocity, std::span<const double> n,
                                         std::span<double> CT, std::span<double> CP,
                                         Finder& find) const {
    if (prepared_ != DesignReason::found || n.empty() || !(n[0] > 0) || !std::isfinite(n[0])) {
        return false;
    }
    Piece piece;
    if (!locate(n[0], velocity / (n[0] * D_), piece, find)) {
        return false;
    }
    for (std::size_t i = 0; i < n.size(); ++i) {
        const Coefficients c = evaluate(piece, n[i], velocity / (n[i] * D_));
        CT[i] = c.CT;
        CP[i] = c.CP;
    }
    return true;
}

bool DesignSolver::coefficients(double velocity, std::span<const double> n, std::span<double> CT,
                                std::span<double> CP) const {
    Search search(*this);
    return coefficients_on_piece(velocity, n, CT, CP, search);
}

void DesignSolver::start_walk() {
    Walk{*this};
}

bool DesignSolver::walked_coefficients(double velocity, std::span<const double> n,
                                       std::span<double> CT, std::span<double> CP) {
    Walk walk(*this, true);
    return coefficients_on_piece(velocity, n, CT, CP, walk);
}

DesignResult DesignSolver::solve(const DesignPoint& condition, const DesignLimits& limits) {
    solved_ = false;
    condition_ = condition;
    if (prepared_ != DesignReason::found) {
        DesignResult none;
        none.reason = prepared_;
        return none;
    }
    // The breaks rise, so at a positive airspeed the advance ratios of the search fall.
    if (condition.velocity > 0) {
        Merged breaks(*this, condition.velocity);
        Walk walk(*this);
        return search(limits, walk, breaks);
    }
    speed_breaks(condition.velocity, breaks_);
    Listed breaks(breaks_);
    Search binary(*this);
    return search(limits, binary, breaks);
}

template <typename Finder, typename Breaks>
DesignResult DesignSolver::search(const DesignLimits& limits, Finder& find, Breaks& breaks) {
    const double V = condition_.velocity;
    DesignResult none;
    const auto found = [&](const Piece& piece, double n, const Coefficients& c) {
        solved_ = true;
        solved_piece_ = piece;
        solved_n_ = n;
        return limited(result(c, n, piece.alone), limits);
    };

    // Below the lowest break J exceeds every measured advance ratio and above the highest it
    // is below all of them, so only the stretches between breaks can hold the root.
    bool below = false;  // some speed gives less thrust than asked
    bool above = false;  // some speed gives more
    const auto seen = [&](double f) {
        below = below || f < 0;
        above = above || f > 0;
    };
    // The stretch before the current break, where it has coefficients: its piece and the
    // thrust excess at its upper end.
    bool before = false;
    Piece before_piece;
    double before_f = 0;
    std::size_t band_at = 0;  // the next band whose speed may be one of the breaks
    // The break a and the next one, b, where there is one.
    double a = 0;
    double b = 0;
    bool more = breaks.next(a);
    bool next = more && breaks.next(b);
    const auto step = [&] {
        if (!next) {
            return false;
        }
        a = b;
        next = breaks.next(b);
        return true;
    };
    for (; more; more = step()) {
        // Exactly at a band's speed that band alone applies, even where the stretches on
        // either side have no coefficients.
        while (band_at < bands_.size() && bands_[band_at].n < a) {
            ++band_at;
        }
        bool at_band = false;
        Piece alone{band_at, no_band, 0, 0, false};
        double f_alone = 0;
        if (band_at < bands_.size() && bands_[band_at].n == a &&
            find.segment(band_at, V / (a * D_), alone.low_segment)) {
            at_band = true;
            f_alone = excess(alone)(a);
            seen(f_alone);
            if (f_alone == 0) {
                return found(alone, a, evaluate(alone, a));
            }
        }
        Piece piece;
        const double mid = next ? a + (b - a) / 2 : 0;
        const bool defined = next && locate(mid, V / (mid * D_), piece, find);
        const Excess f_of = defined ? excess(piece) : Excess{0, 0, 0, 0};
        const double f_low = defined ? f_of(a) : 0;
        // A step of the thrust at this speed, between the stretch below and the band alone
        // or the stretch above: a thrust within it is given here, the coefficients of the two
        // sides in proportion.
        const auto bridge = [&](const Piece& left, double f_left, const Piece& right,
                                double f_right) {
            const double w = f_left / (f_left - f_right);
            const Coefficients l = evaluate(left, a);
            const Coefficients r = evaluate(right, a);
            const Coefficients c{l.J, l.CT + w * (r.CT - l.CT), l.CP + w * (r.CP - l.CP)};
            Piece kept = w < 0.5 ? left : right;
            kept.alone = left.alone || right.alone;
            return found(kept, a, c);
        };
        const auto straddle = [](double x, double y) {
            return (x < 0 && y > 0) || (x > 0 && y < 0);
        };
        if (before && at_band && straddle(before_f, f_alone)) {
            return bridge(before_piece, before_f, alone, f_alone);
        }
        if (before && !at_band && defined && straddle(before_f, f_low)) {
            return bridge(before_piece, before_f, piece, f_low);
        }
        if (at_band && defined && straddle(f_alone, f_low)) {
            return bridge(alone, f_alone, piece, f_low);
        }
        before = false;
        if (!defined) {
            continue;
        }
        double low = a;
        double high = b;
        const double f_high = f_of(high);
        seen(f_low);
        seen(f_high);
        before = !std::isnan(f_high);
        before_piece = piece;
        before_f = f_high;
        if (f_low == 0) {
            high = low;
        } else if (f_high == 0) {
            low = high;
        } else if ((f_low < 0) == (f_high < 0) || std::isnan(f_low) || std::isnan(f_high)) {
            continue;
        }
        // Bisection down to neighbouring doubles.
        const bool rising = f_low < 0;
        for (;;) {
            const double mid = low + (high - low) / 2;
            if (!(mid > low && mid < high)) {
                break;
            }
            const double f = f_of(mid);
            if (f == 0) {
                low = high = mid;
                break;
            }
            if ((f < 0) == rising) {
                low = mid;
            } else {
                high = mid;
            }
        }
        const double n = std::abs(f_of(low)) <= std::abs(f_of(high)) ? low : high;
        return found(piece, n, evaluate(piece, n));
    }
    none.reason = below && above ? DesignReason::thrust_not_reached
                  : below        ? DesignReason::thrust_above
                  : above        ? DesignReason::thrust_below
                                 : DesignReason::airspeed_outside;
    return none;
}

void DesignSolver::curve(DesignCurve& out, std::size_t steps) const {
    out.velocity.clear();
    out.thrust.clear();
    out.efficiency.clear();
    if (!solved_) {
        return;
    }
    const double n = solved_n_;
    Piece piece = solved_piece_;
    // Exactly at a band's speed, that band alone.
    if (piece.high != no_band && n == bands_[piece.high].n) {
        piece = {piece.high, no_band, piece.high_segment, 0};
    } else if (piece.high != no_band && n == bands_[piece.low].n) {
        piece.high = no_band;
    }
    const auto band_points = [&](std::size_t band) {
        return std::span<const BandPoint>(points_.data() + bands_[band].first, bands_[band].count);
    };
    const std::span<const BandPoint> low = band_points(piece.low);
    double J_min = low.front().J;
    double J_max = low.back().J;
    std::vector<double> Js;
    for (const BandPoint& q : low) {
        Js.push_back(q.J);
    }
    if (piece.high != no_band) {
        const std::span<const BandPoint> high = band_points(piece.high);
        J_min = std::max(J_min, high.front().J);
        J_max = std::min(J_max, high.back().J);
        for (const BandPoint& q : high) {
            Js.push_back(q.J);
        }
    }
    Js.push_back(J_min);
    Js.push_back(J_max);
    std::erase_if(Js, [&](double J) { return J < J_min || J > J_max; });
    std::sort(Js.begin(), Js.end());
    Js.erase(std::unique(Js.begin(), Js.end()), Js.end());

    const double D2 = D_ * D_;
    const double rho = condition_.density;
    const auto add = [&](double J) {
        // The same coefficients as the solve, at this J and the design-condition speed.
        Piece at = piece;
        segment(at.low, J, at.low_segment);
        if (at.high != no_band) {
            segment(at.high, J, at.high_segment);
        }
        const Coefficients c = evaluate(at, n, J);
        out.velocity.push_back(J * n * D_);
        out.thrust.push_back(rho * n * n * D2 * D2 * c.CT);
        out.efficiency.push_back(J * c.CT / c.CP);
    };
    for (std::size_t i = 0; i + 1 < Js.size(); ++i) {
        for (std::size_t s = 0; s < std::max<std::size_t>(steps, 1); ++s) {
            add(Js[i] + (Js[i + 1] - Js[i]) * static_cast<double>(s) /
                            static_cast<double>(std::max<std::size_t>(steps, 1)));
        }
    }
    if (!Js.empty()) {
        add(Js.back());
    }
}

}  // namespace quorrin
