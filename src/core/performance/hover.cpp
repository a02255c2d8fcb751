#include "core/performance/hover.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/catalogue/source_sheet.h"
#include "core/catalogue/static_sheets.h"
#include "core/units.h"

namespace quorrin {

namespace {

bool positive(double x) {
    return std::isfinite(x) && x > 0;
}

}  // namespace

double ideal_hover_power(double thrust, double rho, double diameter_m) {
    const double area = std::numbers::pi * diameter_m * diameter_m / 4;
    return thrust * std::sqrt(thrust) / std::sqrt(2 * rho * area);
}

double figure_of_merit(double thrust, double power, double rho, double diameter_m) {
    return ideal_hover_power(thrust, rho, diameter_m) / power;
}

double grams_per_watt(double thrust, double power) {
    return thrust / standard_gravity * 1000 / power;
}

DesignReason HoverSolver::prepare(const PropTables& tables, std::size_t p) {
    points_.clear();
    if (p >= tables.DIAMETER.size() || tables.DIAMETER[p].kind != Cell::Kind::Number ||
        !positive(tables.DIAMETER[p].number)) {
        return prepared_ = DesignReason::no_diameter;
    }
    D_ = tables.DIAMETER[p].number * metres_per_inch;
    computed_ = p < tables.SOURCE.size() && computed_source(tables.SOURCE[p]);
    const Block rows = static_rows(tables, p);
    const double D4 = D_ * D_ * D_ * D_;
    for (std::size_t r = rows.first; r < rows.last; ++r) {
        const double rpm = tables.S_RPM.values[r];
        const double thrust = tables.S_THRUST.values[r];
        const double power = tables.S_POWER.values[r];
        if (!positive(rpm) || !positive(thrust) || !positive(power)) {
            continue;  // the sheets' rules refuse these; tables made in code may hold them
        }
        const double n = rpm / seconds_per_minute;
        points_.push_back(
            {n, thrust / (rho_ref * n * n * D4), power / (rho_ref * n * n * n * D4 * D_)});
    }
    std::sort(points_.begin(), points_.end(),
              [](const StaticCoefficients& a, const StaticCoefficients& b) { return a.n < b.n; });
    // Points of one speed are one point: their mean.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points_.size();) {
        std::size_t j = i;
        StaticCoefficients sum{points_[i].n, 0, 0};
        while (j < points_.size() && points_[j].n == points_[i].n) {
            sum.CT += points_[j].CT;
            sum.CP += points_[j].CP;
            ++j;
        }
        const double count = static_cast<double>(j - i);
        points_[kept++] = {sum.n, sum.CT / count, sum.CP / count};
        i = j;
    }
    points_.resize(kept);
    // Between two points CP = a + b n, so (n^2 CP)' = n (2a + 3b n): linear in n, it keeps
    // its sign over the piece where it has it at both ends. Held beyond them, n^2 CP rises.
    torque_rises_ = true;
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        const StaticCoefficients& lo = points_[i];
        const StaticCoefficients& hi = points_[i + 1];
        const double b = (hi.CP - lo.CP) / (hi.n - lo.n);
        const double a = lo.CP - b * lo.n;
        torque_rises_ = torque_rises_ && 2 * a + 3 * b * lo.n >= 0 && 2 * a + 3 * b * hi.n >= 0;
    }
    return prepared_ = points_.size() >= 2 ? DesignReason::found : DesignReason::no_static_data;
}

HoverSolver::Coefficients HoverSolver::at(double n) const {
    if (n <= points_.front().n) {
        return {points_.front().CT, points_.front().CP};
    }
    if (n >= points_.back().n) {
        return {points_.back().CT, points_.back().CP};
    }
    const auto above =
        std::upper_bound(points_.begin(), points_.end(), n,
                         [](double x, const StaticCoefficients& point) { return x < point.n; });
    const StaticCoefficients& b = *above;
    const StaticCoefficients& a = *(above - 1);
    const double t = (n - a.n) / (b.n - a.n);
    return {a.CT + t * (b.CT - a.CT), a.CP + t * (b.CP - a.CP)};
}

double HoverSolver::thrust_at(double n, double rho) const {
    const double D2 = D_ * D_;
    return rho * n * n * D2 * D2 * at(n).CT;
}

double HoverSolver::power_at(double n, double rho) const {
    const double D2 = D_ * D_;
    return rho * n * n * n * D2 * D2 * D_ * at(n).CP;
}

DesignResult HoverSolver::result(double n, double rho, const DesignLimits& limits) const {
    DesignResult r;
    const double slowest = points_.front().n;
    const double fastest = points_.back().n;
    // A thrust measured at the slowest or fastest point is answered there: the square root
    // of the held coefficients may land an ulp or two outside it.
    constexpr double ulps = 4 * std::numeric_limits<double>::epsilon();
    if (std::abs(n - slowest) <= ulps * slowest) {
        n = slowest;
    } else if (std::abs(n - fastest) <= ulps * fastest) {
        n = fastest;
    }
    r.beyond = n > fastest ? n / fastest : n < slowest ? slowest / n : 1.0;
    r.tip_mach = std::numbers::pi * n * D_ / limits.speed_of_sound;
    DesignReason reason = DesignReason::found;
    if (r.beyond > limits.max_extrapolation) {
        reason = n > fastest ? DesignReason::beyond_fastest : DesignReason::beyond_slowest;
        r.limit = limits.max_extrapolation;
    } else if (r.tip_mach > limits.max_tip_mach) {
        reason = DesignReason::tip_mach;
        r.limit = limits.max_tip_mach;
    }
    r.reason = reason;
    if (reason != DesignReason::found) {
        return r;  // none, with the figures of the limit
    }
    r.status = r.beyond != 1.0 ? DesignStatus::extrapolated
               : computed_     ? DesignStatus::computed
                               : DesignStatus::measured;
    r.rpm = seconds_per_minute * n;
    r.advance_ratio = 0;
    r.power = power_at(n, rho);
    r.torque = r.power / (2 * std::numbers::pi * n);
    return r;
}

DesignResult HoverSolver::solve(double thrust, double rho, const DesignLimits& limits) const {
    DesignResult none;
    none.reason = prepared_;
    if (prepared_ != DesignReason::found || !positive(thrust) || !positive(rho)) {
        if (prepared_ == DesignReason::found) {
            none.reason = DesignReason::thrust_not_reached;
        }
        return none;
    }
    const double D2 = D_ * D_;
    const double k = thrust / (rho * D2 * D2);  // n^2 CT(n) asked for
    // Below the slowest point CT is held: n^2 CT rises from 0, so the lowest answer lies
    // there when the slowest point already gives the thrust.
    const StaticCoefficients& first = points_.front();
    if (first.n * first.n * first.CT >= k) {
        return result(std::sqrt(k / first.CT), rho, limits);
    }
    // Between two points CT = a + b n, so n^2 CT = b n^3 + a n^2: a cubic, searched for its
    // first crossing of k in its pieces of one direction (split at its turning point).
    const auto f = [k](double a, double b, double n) { return (b * n + a) * n * n - k; };
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        const StaticCoefficients& lo = points_[i];
        const StaticCoefficients& hi = points_[i + 1];
        const double b = (hi.CT - lo.CT) / (hi.n - lo.n);
        const double a = lo.CT - b * lo.n;
        double edges[3] = {lo.n, hi.n, hi.n};
        std::size_t count = 2;
        // f'(n) = n (3 b n + 2 a): a turning point at -2a / (3b) where it lies inside.
        if (b != 0) {
            const double turn = -2 * a / (3 * b);
            if (turn > lo.n && turn < hi.n) {
                edges[1] = turn;
                count = 3;
            }
        }
        for (std::size_t e = 0; e + 1 < count; ++e) {
            double left = edges[e];
            double right = edges[e + 1];
            const double f_left = f(a, b, left);
            const double f_right = f(a, b, right);
            if (f_left == 0) {
                return result(left, rho, limits);
            }
            if (f_left > 0 || f_right < 0) {
                continue;  // no upward crossing in this piece
            }
            // Bisection to the last bit: the piece is monotone, f(left) < 0 <= f(right).
            while (true) {
                const double middle = left + (right - left) / 2;
                if (middle <= left || middle >= right) {
                    break;
                }
                (f(a, b, middle) < 0 ? left : right) = middle;
            }
            return result(right, rho, limits);
        }
    }
    // Above the fastest point CT is held again.
    const StaticCoefficients& last = points_.back();
    return result(std::max(last.n, std::sqrt(k / last.CT)), rho, limits);
}

}  // namespace quorrin
