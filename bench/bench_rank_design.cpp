// rank --by design at full manufacturer scale (528 propellers, 309,000 point rows): the
// ranking at the design condition over a catalogue already loaded, its speed bands built
// once (goal <= 5 ms on one core; the building is shown apart), the heap allocations it
// makes, and the ranking of every propeller with 1,000 motors after load (goal <= 20 ms;
// one operating point per propeller, not per pair), and with those motors on a battery
// that sags, with every pair's full-throttle thrust (goal <= 40 ms), and a 10-phase
// mission over every pair (goal <= 300 ms).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "catalogue_workbooks.h"
#include "core/catalogue/prop_tables.h"
#include "core/performance/design_bands.h"
#include "core/performance/design_ranking.h"
#include "core/performance/drive_ranking.h"
#include "core/selection/answer.h"
#include "median.h"
#include "motor_list.h"

using quorrin::bench::median;
using quorrin::bench::seconds_of;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bench_rank_design_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string book = (dir / "catalogue_528x309k.xlsx").string();
    bench::write_catalogue(book, bench::catalogue_scale_blocks());
    const quorrin::PropTables tables = quorrin::read_prop_tables(book, {});
    std::filesystem::remove_all(dir);

    // The speed bands, built once per catalogue as it is loaded.
    std::vector<double> built;
    for (int i = 0; i < std::max(1, runs / 5); ++i) {
        built.push_back(seconds_of([&] { (void)quorrin::DesignBands(tables); }));
    }
    const quorrin::DesignBands bands(tables);

    const std::vector<quorrin::DesignPoint> design{{2.0, 15.0, 1.2}};
    for (int i = 0; i < 5; ++i) {
        (void)quorrin::rank_by_design(bands, design);  // warm-up
    }
    std::vector<double> rank;
    for (int i = 0; i < runs; ++i) {
        rank.push_back(seconds_of([&] { (void)quorrin::rank_by_design(bands, design); }));
    }
    const long before = allocations.load();
    const quorrin::DesignRanking ranking = quorrin::rank_by_design(bands, design);
    const long during = allocations.load() - before;
    std::size_t measured = 0;
    std::size_t extrapolated = 0;
    for (std::size_t p = 0; p < ranking.propellers; ++p) {
        measured += ranking.status(p) == quorrin::DesignStatus::measured ? 1 : 0;
        extrapolated += ranking.status(p) == quorrin::DesignStatus::extrapolated ? 1 : 0;
    }

    const std::vector<quorrin::Motor> motors = quorrin::bench::motor_list();
    // The motors alone, then on a 3S battery that sags under load, with every pair's
    // full-throttle thrust.
    const quorrin::Supply no_source;
    quorrin::Battery battery;
    battery.cells = 3;
    battery.c_rating = 30;
    const quorrin::Supply supply = quorrin::battery_supply(battery, 2200);
    std::vector<double> drives;
    std::vector<double> batteries;
    std::size_t pairs = 0;
    std::size_t full_throttle = 0;
    for (int i = 0; i < std::max(1, runs / 5); ++i) {
        drives.push_back(seconds_of([&] {
            const quorrin::DesignRanking r = quorrin::rank_by_design(bands, design);
            pairs = quorrin::rank_drives(bands, r, motors, no_source).order.size();
        }));
        batteries.push_back(seconds_of([&] {
            const quorrin::DesignRanking r = quorrin::rank_by_design(bands, design);
            const quorrin::DriveRanking d = quorrin::rank_drives(bands, r, motors, supply);
            full_throttle = static_cast<std::size_t>(std::count_if(
                d.max_thrust.begin(), d.max_thrust.end(), [](double t) { return !std::isnan(t); }));
        }));
    }

    // The same through the command's own call, the query's answer over the catalogue.
    const quorrin::selection::Catalogue catalogue = quorrin::selection::catalogue_of(tables);
    quorrin::selection::Query query;
    query.points = design;
    query.order = quorrin::selection::Order::design;
    (void)quorrin::selection::answer(catalogue, query);  // builds the catalogue's bands
    std::vector<double> answered;
    for (int i = 0; i < runs; ++i) {
        answered.push_back(seconds_of([&] { (void)quorrin::selection::answer(catalogue, query); }));
    }
    query.drive.motors = motors;
    query.drive.motor_list = true;
    query.drive.supply = supply;
    std::vector<double> answered_drives;
    for (int i = 0; i < std::max(1, runs / 5); ++i) {
        answered_drives.push_back(
            seconds_of([&] { (void)quorrin::selection::answer(catalogue, query); }));
    }

    // A 10-phase mission over every propeller with every motor, through the command's call.
    quorrin::Mission mission;
    for (int k = 0; k < 10; ++k) {
        mission.phases.push_back({"phase " + std::to_string(k + 1), 20.0 + 10 * k, 1.0 + 0.2 * k,
                                  10.0 + 0.8 * k, std::nullopt});
    }
    quorrin::selection::Query flight;
    flight.mission = mission;
    flight.mission_density = 1.2;
    flight.drive.motors = motors;
    flight.drive.motor_list = true;
    flight.drive.supply = supply;
    std::vector<double> missions;
    std::size_t flown = 0;
    for (int i = 0; i < std::max(1, runs / 10); ++i) {
        missions.push_back(seconds_of(
            [&] { flown = quorrin::selection::answer(catalogue, flight).counts().feasible; }));
    }

    const double built_s = median(built);
    const double rank_s = median(rank);
    const double missions_s = median(missions);
    const double drives_s = median(drives);
    const double answer_s = median(answered);
    const double answer_drives_s = median(answered_drives);
    const double batteries_s = median(batteries);
    std::printf("bench_rank_design: %zu propellers, %zu points, %d runs\n", ranking.propellers,
                tables.V.size(), runs);
    std::printf("  %zu measured, %zu extrapolated, %zu without a point at 2 N, 15 m/s\n", measured,
                extrapolated, ranking.propellers - measured - extrapolated);
    std::printf("speed bands, once per catalogue  median %.3f ms\n", built_s * 1e3);
    std::printf("ranking at the design condition  median %.3f ms  (goal <= 5 ms) %s\n",
                rank_s * 1e3, rank_s <= 5e-3 ? "met" : "MISSED");
    std::printf("heap allocations of one ranking  %ld for %zu propellers\n", during,
                ranking.propellers);
    std::printf("with %zu motors (%zu pairs)    median %.3f ms  (goal <= 20 ms) %s\n",
                motors.size(), pairs, drives_s * 1e3, drives_s <= 20e-3 ? "met" : "MISSED");
    std::printf("the query's answer (the command's) median %.3f ms  (goal <= 5 ms) %s\n",
                answer_s * 1e3, answer_s <= 5e-3 ? "met" : "MISSED");
    std::printf("the answer with them on 3S, sagging median %.3f ms  (goal <= 40 ms) %s\n",
                answer_drives_s * 1e3, answer_drives_s <= 40e-3 ? "met" : "MISSED");
    std::printf("on 3S with sag and full throttle    median %.3f ms  (goal <= 40 ms) %s\n",
                batteries_s * 1e3, batteries_s <= 40e-3 ? "met" : "MISSED");
    std::printf("  %zu of %zu pairs with a full-throttle thrust\n", full_throttle, pairs);
    std::printf("a 10-phase mission, every pair      median %.3f ms  (goal <= 300 ms) %s\n",
                missions_s * 1e3, missions_s <= 300e-3 ? "met" : "MISSED");
    std::printf("  %zu of %zu pairs fly it\n", flown, pairs);
    return rank_s <= 5e-3 && drives_s <= 20e-3 && answer_s <= 5e-3 && answer_drives_s <= 40e-3 &&
                   batteries_s <= 40e-3 && missions_s <= 300e-3
               ? 0
               : 1;
}
