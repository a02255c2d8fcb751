/*
 * Condenses a catalogue's point rows into arrays shared by all propellers: bands, points, lines
 * and speeds. The constructor calls add for each propeller in turn; add notes where the arrays
 * stand, has build append to them, and keeps the offsets and counts in a Propeller record.
 * Indexing then turns a record into spans over those arrays, so looking a propeller up computes
 * nothing. Spans taken earlier may dangle after a further add or a clear.
 */
#include "core/performance/design_bands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "core/catalogue/nominal_speed.h"
#include "core/catalogue/source_sheet.h"
#include "core/closest_point.h"
#include "core/errors.h"
#include "core/performance/natural_merge.h"
#include "core/units.h"

namespace quorrin {

namespace {

// NaN already fails the comparison; the finite test also turns away infinity.
bool positive(double x) {
    return std::isfinite(x) && x > 0;
}

}  // namespace

DesignBands::DesignBands(const PropTables& tables) {
    const std::size_t propellers = tables.STARTNUM.size();
    propellers_.reserve(propellers);
    points_.reserve(tables.V.size());
    lines_.reserve(tables.V.size());
    speeds_.reserve(tables.V.size());
    for (std::size_t p = 0; p < propellers; ++p) {
        add(tables, p);
    }
    // The building's buffers are not needed again.
    rows_ = {};
    rpm_ = {};
    row_scratch_ = {};
    speed_scratch_ = {};
    speed_merge_ = {};
    runs_ = {};
}

// p is not checked against size(). A propeller that failed has a record too, with its reason and
// empty spans.
PropellerBands DesignBands::operator[](std::size_t p) const {
    const Propeller& q = propellers_[p];
    PropellerBands b;
    b.reason = q.reason;
    b.diameter = q.diameter;
    b.computed = q.computed;
    b.bands = std::span<const SpeedBand>(bands_.data() + q.first_band, q.bands);
    b.points = std::span<const BandPoint>(points_.data() + q.first_point, q.points);
    // Lines share the points' offset and count, since lines_ runs index for index with points_.
    b.lines = std::span<const BandLine>(lines_.data() + q.first_point, q.points);
    b.speeds_per_velocity = std::span<const double>(speeds_.data() + q.first_speed, q.speeds);
    return b;
}

// The records hold offsets into the other arrays, so all are emptied together; the next propeller
// added is then number 0, as DesignSolver::prepare expects.
void DesignBands::clear() {
    propellers_.clear();
    bands_.clear();
    points_.clear();
    lines_.clear();
    speeds_.clear();
}

// Appends a record whatever the outcome, so that records stay in step with the order of the calls.
DesignReason DesignBands::add(const PropTables& tables, std::size_t p) {
    Propeller q{DesignReason::no_band, false, 0.0, bands_.size(), 0, points_.size(), 0,
                speeds_.size(),        0};
    q.reason = build(tables, p, q);
    if (q.reason != DesignReason::found) {
        bands_.resize(q.first_band);
        points_.resize(q.first_point);
        speeds_.resize(q.first_speed);
    }
    // After a failure this cuts lines_ back with points_; after a success build has already given
    // it this size.
    lines_.resize(points_.size());
    q.bands = bands_.size() - q.first_band;
    q.points = points_.size() - q.first_point;
    q.speeds = speeds_.size() - q.first_speed;
    propellers_.push_back(q);
    return q.reason;
}

DesignReason DesignBands::build(const PropTables& tables, std::size_t p, Propeller& out) {
    Block block;
    try {
        block = select_block(tables, p);
    } catch (const CatalogueError&) {
        return DesignReason::unusable_block;
    } catch (const std::out_of_range&) {
        return DesignReason::unusable_block;
    }
    // Tested before the diameter, so a propeller that fails both ways is reported as
    // no_forward_flight.
    if (block.last <= block.first) {
        return DesignReason::no_forward_flight;
    }
    const std::size_t first = block.first;
    const std::size_t last = std::max(block.first, block.last);
    // The row loop reads the four columns through raw pointers, so their lengths are checked here.
    if (last > tables.V.size() || last > tables.RPM.size() || last > tables.HP.size() ||
        last > tables.EFF.size()) {
        return DesignReason::unusable_block;
    }

    if (p >= tables.DIAMETER.size() || tables.DIAMETER[p].kind != Cell::Kind::Number ||
        !positive(tables.DIAMETER[p].number)) {
        return DesignReason::no_diameter;
    }
    const double D = tables.DIAMETER[p].number * metres_per_inch;
    // Set before the bands are known: a no_band propeller still reports its diameter and source.
    out.diameter = D;
    out.computed = p < tables.SOURCE.size() && computed_source(tables.SOURCE[p]);

    // The usable rows in coefficient form, at the catalogue's reference density:
    // J = V / (n D), CP = P / (rho_ref n^3 D^5) and CT = EFF CP / J = EFF P / (V rho_ref n^2 D^4),
    // with the one division of a row shared by 1/n and 1/V.
    rows_.clear();
    const double inv_D = 1 / D;
    const double cp_scale = 1 / (rho_ref * std::pow(D, 5));
    const double ct_scale = 1 / (rho_ref * std::pow(D, 4));
    const double* const V_mph = tables.V.values.data();
    const double* const RPM = tables.RPM.values.data();
    const double* const HP = tables.HP.values.data();
    const double* const EFF = tables.EFF.values.data();
    for (std::size_t r = first; r < last; ++r) {
        const double v_mph = V_mph[r];
        const double rpm = RPM[r];
        const double hp = HP[r];
        const double eff = EFF[r];
        // Leaving out zero airspeed or RPM also keeps the shared division below from dividing by
        // zero.
        if (!positive(v_mph) || !positive(rpm) || !positive(hp) || !positive(eff)) {
            continue;
        }
        const double V = metres_per_second_per_mph * v_mph;
        const double P = watts_per_horsepower * hp;
        // At 6000 rpm and 20 m/s this is 1/120000, so inv_n = 60 * 20 / 120000 = 0.01 s and inv_V
        // = 6000 / 120000 = 0.05 s/m. With D = 0.25 m, J = 20 * 0.01 / 0.25 = 0.8.
        const double inverse = 1 / (rpm * V);
        const double inv_n = seconds_per_minute * V * inverse;
        const double inv_V = rpm * inverse;
        const double J = V * inv_n * inv_D;
        const double CP = P * (inv_n * inv_n * inv_n) * cp_scale;
        const double CT = eff * P * inv_V * (inv_n * inv_n) * ct_scale;
        // Positive inputs can still overflow or underflow. J and CP must stay above zero because
        // both are divisors later.
        if (!std::isfinite(J) || !std::isfinite(CP) || !std::isfinite(CT) || !(J > 0) ||
            !(CP > 0)) {
            continue;
        }
        rows_.push_back({rpm, J, CT, CP, rpm * inv_V * (1 / seconds_per_minute)});
    }

    // By RPM, ties in block order.
    detail::natural_merge_sort(rows_, 0, rows_.size(), row_scratch_, runs_,
                               [](const Row& a, const Row& b) { return a.rpm < b.rpm; });
    // rpm_ stays in RPM order while the sort by J below reorders rows_ inside one band only, so
    // indexes of later bands hold in both.
    rpm_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rpm_[i] = rows_[i].rpm;
    }

    const std::size_t points_first = points_.size();
    for (std::size_t start = 0; start < rows_.size();) {
        const std::size_t end = nominal_speed_band_end(rpm_, start);
        double rpm_sum = 0;
        for (std::size_t i = start; i < end; ++i) {
            rpm_sum += rows_[i].rpm;
        }
        const double n = rpm_sum / (seconds_per_minute * static_cast<double>(end - start));

        detail::natural_merge_sort(rows_, start, end, row_scratch_, runs_,
                                   [](const Row& a, const Row& b) { return a.J < b.J; });
        // Points of equal J (within equal_advance_ratio of the first) become their mean.
        const std::size_t band_first = points_.size();
        for (std::size_t i = start; i < end;) {
            std::size_t j = i + 1;
            double J = rows_[i].J;
            double CT = rows_[i].CT;
            double CP = rows_[i].CP;
            // Measured from the group's first J, not the previous one, so a chain of tiny steps
            // cannot stretch a group.
            const double J_limit = rows_[i].J * (1 + equal_advance_ratio);
            while (j < end && rows_[j].J <= J_limit) {
                J += rows_[j].J;
                CT += rows_[j].CT;
                CP += rows_[j].CP;
                ++j;
            }
            if (j == i + 1) {
                points_.push_back({rows_[i].J, CT, CP, rows_[i].n_per_V});
            } else {
                const auto count = static_cast<double>(j - i);
                J /= count;
                // The speed per airspeed is taken from the mean J, to agree with it: D = 0.25 m
                // and J = 0.8 give 4 / 0.8 = 5.
                points_.push_back({J, CT / count, CP / count, inv_D / J});
            }
            i = j;
        }
        const std::size_t count = points_.size() - band_first;
        if (count >= 2) {
            // The offset is relative to this propeller's points, as its span is indexed: 100
            // points before it and a band starting at 112 store 12.
            bands_.push_back({n, band_first - points_first, count});
        } else {
            points_.resize(band_first);
        }
        start = end;
    }
    // Every band was dropped, and its points with it.
    if (bands_.size() == out.first_band) {
        return DesignReason::no_band;
    }

    // The lines between neighbouring points of each band.
    lines_.resize(points_.size());
    for (std::size_t b = out.first_band; b < bands_.size(); ++b) {
        const std::size_t from = points_first + bands_[b].first;
        for (std::size_t i = from; i + 1 < from + bands_[b].count; ++i) {
            const BandPoint& a = points_[i];
            const BandPoint& c = points_[i + 1];
            // The divisor is above zero, since a new group starts only beyond the last one's J
            // limit. From (J 0.4, CT 0.10) to (0.6, 0.06) the slope is -0.2 and CT at zero 0.18.
            const double slope = (c.CT - a.CT) / (c.J - a.J);
            lines_[i] = {slope, (c.CP - a.CP) / (c.J - a.J), a.CT - slope * a.J};
        }
        // A filler that keeps one line per point; DesignSolver::segment stops one point short of
        // the band's end, so it is not used.
        lines_[from + bands_[b].count - 1] = {0, 0, 0};
    }

    // Each band's speeds per airspeed fall as its J rises, so taken from its last point they
    // form one rising run, and the sort merges the runs.
    speed_scratch_.clear();
    for (std::size_t b = out.first_band; b < bands_.size(); ++b) {
        const std::size_t from = points_first + bands_[b].first;
        for (std::size_t i = bands_[b].count; i > 0; --i) {
            speed_scratch_.push_back(points_[from + i - 1].n_per_V);
        }
    }
    detail::natural_merge_sort(speed_scratch_, 0, speed_scratch_.size(), speed_merge_, runs_,
                               std::less<double>());
    // Removes exact repeats only, and needs the sorted order. Working in the scratch buffer keeps
    // other propellers' speeds out of it.
    speed_scratch_.erase(std::unique(speed_scratch_.begin(), speed_scratch_.end()),
                         speed_scratch_.end());
    speeds_.insert(speeds_.end(), speed_scratch_.begin(), speed_scratch_.end());
    return DesignReason::found;
}

}  // namespace quorrin
