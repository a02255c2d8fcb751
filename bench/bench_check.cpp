// The catalogue check against the window's own load: median wall time of check_catalogue
// and of read_prop_tables on the same 309,000-point book, interleaved in one process, and
// their ratio (goal: the check within 1.2 times the load).
//
//   bench_check [runs]      default 7 runs of each
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue_workbooks.h"
#include "core/catalogue/checks/checks.h"
#include "core/catalogue/prop_tables.h"
#include "gui/state/startup_design.h"
#include "median.h"

using quorrin::bench::median;
using quorrin::bench::seconds_of;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const auto dir =
        std::filesystem::temp_directory_path() / ("bench_check_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string book = (dir / "catalogue_528x309k.xlsx").string();
    bench::write_catalogue(book, bench::catalogue_scale_blocks());

    std::vector<double> load;
    std::vector<double> check;
    std::size_t findings = 0;
    std::size_t points = 0;
    // Interleaved, each first in turn, so that both see the same state of the machine.
    const auto time_load = [&] {
        load.push_back(seconds_of([&] { points = quorrin::read_prop_tables(book, {}).V.size(); }));
    };
    const auto time_check = [&] {
        check.push_back(seconds_of([&] {
            findings =
                quorrin::check_catalogue(book, quorrin::startup_design_point()).findings.size();
        }));
    };
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 0) {
            time_load();
            time_check();
        } else {
            time_check();
            time_load();
        }
    }
    const double l = median(load);
    const double c = median(check);
    std::printf("bench_check: %zu points, %zu findings, %d runs each\n", points, findings, runs);
    std::printf("window load (read_prop_tables): %.3f s median\n", l);
    std::printf("check_catalogue:                %.3f s median\n", c);
    std::printf("ratio check / load: %.3f (goal <= 1.2)%s\n", c / l,
                c / l <= 1.2 ? "" : "  ** over the goal **");
    std::filesystem::remove_all(dir);
    return 0;
}
