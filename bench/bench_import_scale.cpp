// Imports and checks at scale: a test-stand CSV, a UIUC volume export and a folder of the
// maker's tables of 10,000, 40,000 and 160,000 propellers (three points each), imported as
// `import csv`, `import uiuc` and `import apc` import them: read, converted and written as a
// catalogue through the commands' output rules (the written book read back by the window's
// start-up path before it replaces the target), and that catalogue checked as `check`
// checks it. Goal: at 160,000 propellers each import, writing included, and the check within
// 2 s; the times grow in proportion to the propellers (no lookup over all of them per
// propeller). Each import and the check is timed in several rounds, taken in turn, and the
// best round counts: on a loaded machine the others measure the machine more than the code.
// The growth of each from the size before is printed beside it, and each import's share
// spent writing the book.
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
#include "core/catalogue/checks/written_book.h"
#include "core/catalogue/importers/apc_import.h"
#include "core/catalogue/importers/csv_import.h"
#include "core/catalogue/importers/uiuc_import.h"
#include "core/catalogue/writer.h"
#include "gui/state/startup_design.h"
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

// One import as its command runs it: the tables read, then written through the output rules.
struct Timing {
    double total = 1e300;
    double write = 0;  // of the best round
};

template <typename Read>
void time_import(Timing& best, const fs::path& input, const fs::path& book, Read read) {
    quorrin::PropTables tables;
    const double reading = seconds_of([&] { tables = read(); });
    const double writing = seconds_of([&] {
        quorrin::write_catalogue(
            tables, book,
            quorrin::catalogue_output_rules(book, {input}, quorrin::startup_design_point()));
    });
    if (reading + writing < best.total) {
        best.total = reading + writing;
        best.write = writing;
    }
}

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
        "bench_import_scale: propellers, seconds, best of %d rounds (goal at %zu: each <= %.1f "
        "s); each import reads and writes the book (the write's share after the slash); in "
        "brackets the growth from the size before\n",
        rounds, largest, goal_seconds);
    std::printf("%10s %24s %24s %24s %16s\n", "propellers", "import csv / write",
                "import uiuc / write", "import apc / write", "check");
    double before[4] = {0, 0, 0, 0};
    for (std::size_t n = largest / 16; n <= largest; n *= 4) {
        const fs::path stand = dir / "stand.csv";
        const fs::path volume = dir / "volume.csv";
        const fs::path tables = dir / "apc";
        const fs::path book = dir / "book.xlsx";
        write_text(stand, quorrin::bench::stand_csv_of(n));
        write_text(volume, quorrin::bench::volume_csv_of(n));
        fs::remove_all(tables);
        fs::create_directories(tables);
        for (std::size_t i = 0; i < n; ++i) {
            write_text(tables / ("PER3_" + std::to_string(i) + ".dat"),
                       quorrin::bench::apc_table_of(i));
        }
        Timing csv, uiuc, apc;
        double check = 1e300;
        std::size_t propellers[3] = {0, 0, 0};
        std::size_t findings = 0;
        for (int round = 0; round < rounds; ++round) {
            time_import(uiuc, volume, dir / "uiuc.xlsx", [&] {
                quorrin::uiuc::ImportResult r = quorrin::uiuc::import_uiuc({volume});
                propellers[1] = r.propellers;
                return std::move(r.tables);
            });
            time_import(apc, tables, dir / "apc.xlsx", [&] {
                quorrin::PropTables t = quorrin::apc::import_tables({tables}, {}).tables;
                propellers[2] = t.DIAMETER.size();
                return t;
            });
            time_import(csv, stand, book, [&] {
                quorrin::PropTables t = quorrin::import_csv_files({stand}, {}).tables;
                propellers[0] = t.DIAMETER.size();
                return t;
            });
            check = std::min(check, seconds_of([&] {
                                 findings =
                                     quorrin::check_catalogue(book, quorrin::startup_design_point())
                                         .findings.size();
                             }));
        }
        const double best[4] = {csv.total, uiuc.total, apc.total, check};
        char growth[4][16] = {"", "", "", ""};
        for (int k = 0; k < 4; ++k) {
            if (before[k] > 0) {
                std::snprintf(growth[k], sizeof growth[k], "(%.1fx)", best[k] / before[k]);
            }
            before[k] = best[k];
        }
        std::printf(
            "%10zu %9.3f / %5.3f %7s %9.3f / %5.3f %7s %9.3f / %5.3f %7s %8.3f %7s   (%zu, %zu "
            "and %zu propellers, %zu findings)\n",
            n, csv.total, csv.write, growth[0], uiuc.total, uiuc.write, growth[1], apc.total,
            apc.write, growth[2], check, growth[3], propellers[0], propellers[1], propellers[2],
            findings);
        if (n == largest && std::any_of(std::begin(best), std::end(best),
                                        [](double s) { return s > goal_seconds; })) {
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
