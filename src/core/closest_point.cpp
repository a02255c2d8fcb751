#include "core/closest_point.h"
#include "core/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/errors.h"
#include "core/number_text.h"

namespace quorrin {

namespace {

// Formed first, then multiplied by the revolutions per second; doubling is exact anyway.
constexpr double two_pi = 2 * std::numbers::pi;

std::string row_text(std::size_t p) {
    return std::to_string(p + 1);
}

// The value of a row-number table for propeller p, checked to be usable as a row number.
double row_number(const NumberArray& table, const char* sheet, std::size_t p) {
    if (!table.whole) {
        throw CatalogueError(std::string("the \"") + sheet +
                             "\" sheet holds values that are not whole numbers, so they "
                             "cannot serve as row numbers");
    }
    const double value = table.values[p];
    if (!is_row_number(value)) {
        throw CatalogueError(std::string("row ") + row_text(p) + " of the \"" + sheet +
                             "\" sheet is not a whole number, so it cannot serve as a "
                             "row number");
    }
    return value;
}

}  // namespace

Block select_block(const PropTables& tables, std::size_t p) {
    if (p >= tables.STARTNUM.size() || p >= tables.ENDNUM.size()) {
        throw std::out_of_range("the propeller tables hold no propeller " + row_text(p));
    }
    const double start = row_number(tables.STARTNUM, "STARTNUM", p);
    const double end = row_number(tables.ENDNUM, "ENDNUM", p);
    if (!is_first_row(start)) {
        // Point rows count from 1; a smaller start names no row.
        throw CatalogueError("row " + row_text(p) +
                             " of the \"STARTNUM\" sheet is below 1, so it cannot serve as "
                             "a row number");
    }
    return block_rows(start, end, tables.point_rows());
}

ClosestPoint closest_operating_point(const PropTables& tables, std::size_t p,
                                     const DesignPoint& design, ThrustCurve& curve) {
    const Block block = select_block(tables, p);
    const std::size_t first = block.first;
    const std::size_t count = block.last > block.first ? block.last - block.first : 0;
    if (count > 0) {
        const std::size_t last = block.last;
        if (tables.V.size() < last || tables.RPM.size() < last || tables.HP.size() < last ||
            tables.EFF.size() < last) {
            throw ValueError("the block of propeller " + row_text(p) +
                             " reaches point rows that not every point table holds");
        }
    }

    // Row j of the block is point row first + j of each table.
    const double* const V = count > 0 ? tables.V.values.data() + first : nullptr;
    const double* const HP = count > 0 ? tables.HP.values.data() + first : nullptr;
    const double* const EFF = count > 0 ? tables.EFF.values.data() + first : nullptr;
    const double* const RPM = count > 0 ? tables.RPM.values.data() + first : nullptr;
    const double T_design = design.thrust;
    const double V_design = design.velocity;
    const double rho = design.density;

    // One pass over the block, each row computed with exactly the operations and grouping
    // below. The curve is written before the search can fail.
    curve.VELOCITY.resize(count);
    curve.T.resize(count);
    double* const VELOCITY = curve.VELOCITY.data();
    double* const T = curve.T.data();

    // The closest row: the earliest with the smallest distance that compares at all. A
    // not-a-number distance (airspeed 0 with efficiency 0, say) never wins; infinite
    // distances are taken only when nothing finite exists.
    //
    // The rows go in chunks: first the element-wise arithmetic of a chunk in a loop of its
    // own, which the compiler turns into vector instructions (see CMakeLists.txt: IEEE
    // division and square root give the same bits in vector and scalar form, and nothing is
    // contracted or reassociated), then the search over the chunk's distances in row order.
    constexpr std::size_t chunk = 64;
    double distance[chunk];
    std::size_t closest = count;
    double closest_distance = 0;
    for (std::size_t start = 0; start < count; start += chunk) {
        const std::size_t rows = std::min(chunk, count - start);
        const double* const v = V + start;
        const double* const hp = HP + start;
        const double* const eff = EFF + start;
        double* const velocity = VELOCITY + start;
        double* const t = T + start;
        for (std::size_t k = 0; k < rows; ++k) {
            velocity[k] = metres_per_second_per_mph * v[k];
            const double P = watts_per_horsepower * hp[k];
            const double T_sea = (eff[k] * P) / velocity[k];
            t[k] = (rho * T_sea) / rho_ref;

            const double a = t[k] - T_design;
            const double b = velocity[k] - V_design;
            distance[k] = std::sqrt(a * a + b * b);
        }
        for (std::size_t k = 0; k < rows; ++k) {
            if (!std::isnan(distance[k]) && (closest == count || distance[k] < closest_distance)) {
                closest = start + k;
                closest_distance = distance[k];
            }
        }
    }
    if (closest == count) {
        throw ValueError(count == 0 ? "the block of propeller " + row_text(p) + " is empty"
                                    : "no row of the block of propeller " + row_text(p) +
                                          " has a distance to the design point");
    }

    // Torque is element-wise, so only the closest row's is needed.
    const std::size_t i = closest;
    const double n = RPM[i] / seconds_per_minute;
    const double omega = two_pi * n;
    const double torque = ((T[i] * VELOCITY[i]) / EFF[i]) / omega;

    ClosestPoint result;
    result.closest_V = VELOCITY[i];
    result.closest_T = T[i];
    result.efficiency = EFF[i] * 100;
    result.rpm = RPM[i];
    result.torque = torque;
    result.distance = closest_distance;
    result.efficiency_text = double_text(round3(result.efficiency));
    result.rpm_text = tables.RPM.whole ? whole_text(RPM[i]) : double_text(round3(RPM[i]));
    result.torque_text = double_text(round3(torque));
    return result;
}

}  // namespace quorrin
