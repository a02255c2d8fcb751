// The core of one calculation: reading the three design texts and finding the closest
// operating point, over a 30-row block and over a 1,350-row block (the largest block of a
// full manufacturer data set). Every call recomputes from the tables, as the program does.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/design_number.h"
#include "gui/state/operating_state.h"
#include "median.h"

using namespace quorrin;

using quorrin::bench::median;

namespace {

// One propeller per block size, with plausible measured curves: airspeed rising, power
// and efficiency varying along the block, several rotational speeds.
PropTables make_tables(const std::vector<std::size_t>& block_sizes) {
    PropTables tables;
    tables.STARTNUM.whole = tables.ENDNUM.whole = tables.RPM.whole = true;
    tables.V.whole = tables.HP.whole = tables.EFF.whole = false;
    std::size_t row = 0;
    for (const std::size_t size : block_sizes) {
        tables.STARTNUM.values.push_back(static_cast<double>(row + 1));
        tables.ENDNUM.values.push_back(static_cast<double>(row + size));
        for (std::size_t j = 0; j < size; ++j, ++row) {
            const double step = static_cast<double>(j % 30);
            tables.V.values.push_back(1.5 * step);
            tables.RPM.values.push_back(static_cast<double>(1000 * (1 + j / 30)));
            tables.HP.values.push_back(0.05 + 0.001 * static_cast<double>(j) + 0.002 * step);
            tables.EFF.values.push_back(0.02 * step * (1 - step / 40));
        }
    }
    return tables;
}

volatile double sink;

// Median over batches of the mean time of one call, in microseconds.
double time_calculation(const PropTables& tables, std::size_t p) {
    constexpr int batches = 20;
    constexpr int calls = 1000;
    const std::u16string thrust = u"1";
    const std::u16string velocity = u"25";
    const std::u16string density = u"1.225";
    OperatingState state;

    const auto one_call = [&] {
        state.T_design = read_design_number(thrust);
        state.V_design = read_design_number(velocity);
        const double rho = read_design_number(density);
        const ClosestPoint cp = closest_operating_point(tables, p, rho, state);
        sink = cp.closest_T + static_cast<double>(cp.torque_text.size());
    };

    for (int k = 0; k < calls; ++k) {
        one_call();  // warm-up
    }
    std::vector<double> per_call;
    for (int b = 0; b < batches; ++b) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < calls; ++k) {
            one_call();
        }
        const std::chrono::duration<double, std::micro> elapsed =
            std::chrono::steady_clock::now() - start;
        per_call.push_back(elapsed.count() / calls);
    }
    return median(per_call);
}

}  // namespace

int main() {
    const PropTables tables = make_tables({30, 1350});
    struct Case {
        const char* name;
        std::size_t p;
        double goal_us;
    };
    const Case cases[] = {{"30-row block", 0, 5.0}, {"1,350-row block", 1, 60.0}};
    bool all_met = true;
    for (const Case& c : cases) {
        const double us = time_calculation(tables, c.p);
        const bool met = us < c.goal_us;
        all_met = all_met && met;
        std::printf("closest point, %-16s median %8.3f us per call (goal < %.0f us) %s\n", c.name,
                    us, c.goal_us, met ? "met" : "MISSED");
    }
    return all_met ? 0 : 1;
}
