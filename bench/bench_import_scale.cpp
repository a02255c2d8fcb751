// Imports and checks at scale: a test-stand CSV and a UIUC volume export of 10,000, 40,000
// and 160,000 propellers (three points each), imported as `import csv` and `import uiuc`
// import them, written as a catalogue, and that catalogue checked as `check` checks it.
// Goal: at 160,000 propellers each import (reading and converting) and the check within
// 2 s; the times grow in proportion to the propellers (no lookup over all of them per
// propeller). Each import and the check is timed in several rounds, taken in turn, and the
// best round counts: on a loaded machine the others measure the machine more than the code.
// The growth of each from the size before is printed beside it.
//
//   bench_import_scale [largest [rounds]]      default 160000 and 3
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/catalogue/checks/checks.h"
#include "core/catalogue/importers/csv_import.h"
#include "core/catalogue/importers/uiuc_import.h"
#include "core/catalogue/writer.h"
#include "import_scale_inputs.h"
#include "median.h"

namespace fs = std::filesystem;
using quorrin::bench::seconds_of;

namespace {

void write_text(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

constexpr double goal_seconds = 2.0;

}  // namespace

int main(int argc, char** argv) {
    const std::size_t largest =
        argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : std::size_t{160000};
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path dir =
        fs::temp_directory_path() / ("bench_import_scale_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    bool missed = false;
    std::printf(
        "bench_import_scale: propellers, seconds, best of %d rounds (goal at %zu: "
        "each <= %.1f s); in brackets the growth from the size before\n",
        rounds, largest, goal_seconds);
    std::printf("%10s %20s %12s %20s %20s\n", "propellers", "import csv", "write", "check",
                "import uiuc");
    double before[3] = {0, 0, 0};
    for (std::size_t n = largest / 16; n <= largest; n *= 4) {
        const fs::path stand = dir / "stand.csv";
        const fs::path volume = dir / "volume.csv";
        const fs::path book = dir / "book.xlsx";
        write_text(stand, quorrin::bench::stand_csv_of(n));
        write_text(volume, quorrin::bench::volume_csv_of(n));
        quorrin::CsvImport imported;
        const double write_first = [&] {
            imported = quorrin::import_csv_files({stand}, {});
            return seconds_of([&] { quorrin::write_catalogue(imported.tables, book); });
        }();
        double best[3] = {1e300, 1e300, 1e300};  // import csv, check, import uiuc
        std::size_t stand_propellers = 0;
        std::size_t findings = 0;
        std::size_t uiuc_propellers = 0;
        for (int round = 0; round < rounds; ++round) {
            best[0] =
                std::min(best[0], seconds_of([&] {
                             stand_propellers =
                                 quorrin::import_csv_files({stand}, {}).tables.DIAMETER.size();
                         }));
            best[1] = std::min(
                best[1], seconds_of([&] {
                    findings = quorrin::check_catalogue(book, {1, 25, 1.225}).findings.size();
                }));
            best[2] = std::min(best[2], seconds_of([&] {
                                   uiuc_propellers =
                                       quorrin::uiuc::import_uiuc({volume}).propellers;
                               }));
        }
        char growth[3][16] = {"", "", ""};
        for (int k = 0; k < 3; ++k) {
            if (before[k] > 0) {
                std::snprintf(growth[k], sizeof growth[k], "(%.1fx)", best[k] / before[k]);
            }
            before[k] = best[k];
        }
        std::printf(
            "%10zu %12.3f %7s %12.3f %12.3f %7s %12.3f %7s   (%zu and %zu propellers, "
            "%zu findings)\n",
            n, best[0], growth[0], write_first, best[1], growth[1], best[2], growth[2],
            stand_propellers, uiuc_propellers, findings);
        if (n == largest &&
            (best[0] > goal_seconds || best[1] > goal_seconds || best[2] > goal_seconds)) {
            missed = true;
        }
    }
    fs::remove_all(dir);
    if (missed) {
        std::printf("** over the goal **\n");
        return 1;
    }
    return 0;
}
