// rank at hover over a catalogue of 528 propellers with 40 static points each: the hover
// ranking over tables already loaded, and the same through the query's answer (goal <= 2 ms
// on one core); and every propeller with 1,000 motors on four rotors of a 4S battery that
// sags, with every pair's full-throttle thrust (measured, no goal set).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/catalogue/static_sheets.h"
#include "core/performance/hover_ranking.h"
#include "core/selection/answer.h"
#include "core/units.h"
#include "median.h"
#include "motor_list.h"

using quorrin::bench::median;
using quorrin::bench::seconds_of;

namespace {

// 528 propellers of 4 to 26 inches, each swept from 1,000 to 1,000 + 39 x 250 RPM at
// airspeed 0 with CT and CP rising gently with the speed, as static tests show.
quorrin::PropTables static_catalogue() {
    quorrin::PropTables t;
    for (int p = 0; p < 528; ++p) {
        const double diameter = 4 + (p % 45) * 0.5;
        t.DIAMETER.push_back(quorrin::Cell{quorrin::Cell::Kind::Number, diameter, {}});
        t.PITCH.push_back(quorrin::Cell{quorrin::Cell::Kind::Text, 0, std::to_string(3 + p % 9)});
        t.STARTNUM.values.push_back(1);
        t.ENDNUM.values.push_back(0);
        const double D = diameter * quorrin::metres_per_inch;
        std::vector<quorrin::StaticPoint> points;
        for (int k = 0; k < 40; ++k) {
            const double rpm = 1000 + 250 * k;
            const double n = rpm / 60;
            const double CT = 0.09 + 0.0004 * k + 0.0001 * (p % 7);
            const double CP = 0.04 + 0.0002 * k + 0.00005 * (p % 5);
            points.push_back({rpm, CT * quorrin::rho_ref * n * n * std::pow(D, 4),
                              CP * quorrin::rho_ref * n * n * n * std::pow(D, 5)});
        }
        quorrin::append_static_block(t, points);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const quorrin::PropTables tables = static_catalogue();
    // A 1.2 kg quadcopter: 2.94 N a rotor at sea level.
    const std::vector<quorrin::DesignPoint> hover{{1.2 * quorrin::standard_gravity / 4, 0, 1.225}};
    for (int i = 0; i < 5; ++i) {
        (void)quorrin::rank_by_hover(tables, hover);  // warm-up
    }
    std::vector<double> ranked;
    for (int i = 0; i < runs; ++i) {
        ranked.push_back(seconds_of([&] { (void)quorrin::rank_by_hover(tables, hover); }));
    }
    const quorrin::DesignRanking ranking = quorrin::rank_by_hover(tables, hover);
    std::size_t answered = 0;
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        answered += ranking.status(p) != quorrin::DesignStatus::none ? 1 : 0;
    }

    const quorrin::selection::Catalogue catalogue = quorrin::selection::catalogue_of(tables);
    quorrin::selection::Query query;
    query.points = {{0, 0, 1.225}};
    query.order = quorrin::selection::Order::hover;
    query.lift.mass = 1.2;
    query.lift.rotors = 4;
    std::vector<double> through_answer;
    for (int i = 0; i < runs; ++i) {
        through_answer.push_back(
            seconds_of([&] { (void)quorrin::selection::answer(catalogue, query); }));
    }

    const std::vector<quorrin::Motor> motors = quorrin::bench::motor_list();
    quorrin::Battery battery;
    battery.cells = 4;
    battery.c_rating = 30;
    const quorrin::Supply supply = quorrin::battery_supply(battery, 5000);
    const std::vector<quorrin::DesignPoint> rotor{{1.2 * quorrin::standard_gravity / 4, 0, 1.225}};
    const quorrin::DesignRanking for_drives = quorrin::rank_by_hover(tables, rotor);
    std::size_t pairs = 0;
    std::size_t feasible = 0;
    std::vector<double> with_motors;
    for (int i = 0; i < std::max(1, runs / 10); ++i) {
        with_motors.push_back(seconds_of([&] {
            const quorrin::DriveRanking d =
                quorrin::rank_hover_drives(tables, for_drives, motors, supply, 4);
            pairs = d.order.size();
            feasible = d.feasible;
        }));
    }

    const double rank_s = median(ranked);
    const double answer_s = median(through_answer);
    std::printf("bench_rank_hover: %zu propellers, %zu static points, %d runs\n",
                ranking.propellers, tables.S_RPM.size(), runs);
    std::printf("  %zu answered at 2.94 N a rotor, 1.225 kg/m^3\n", answered);
    std::printf("hover ranking                   median %.3f ms  (goal <= 2 ms) %s\n", rank_s * 1e3,
                rank_s <= 2e-3 ? "met" : "MISSED");
    std::printf("the same through answer()       median %.3f ms  (goal <= 2 ms) %s\n",
                answer_s * 1e3, answer_s <= 2e-3 ? "met" : "MISSED");
    std::printf(
        "with %zu motors on 4 rotors (%zu pairs, %zu feasible), full throttle: median "
        "%.3f ms\n",
        motors.size(), pairs, feasible, median(with_motors) * 1e3);
    return rank_s <= 2e-3 && answer_s <= 2e-3 ? 0 : 1;
}
