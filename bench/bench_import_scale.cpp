// Imports and checks at scale: a test-stand CSV and a UIUC volume export of 10,000, 40,000
// and 160,000 propellers (three points each), imported as `import csv` and `import uiuc`
// import them, written as a catalogue, and that catalogue checked as `check` checks it.
// Goal: at 160,000 propellers each import (reading and converting) and the check within
// 2 s; the times grow in proportion to the propellers (no lookup over all of them per
// propeller).
//
//   bench_import_scale [largest]      default 160000
#include <unistd.h>

#include <chrono>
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

namespace fs = std::filesystem;

namespace {

template <typename F>
double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void write_text(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

constexpr double goal_seconds = 2.0;

}  // namespace

int main(int argc, char** argv) {
    const std::size_t largest =
        argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : std::size_t{160000};
    const fs::path dir =
        fs::temp_directory_path() / ("bench_import_scale_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    bool missed = false;
    std::printf("bench_import_scale: propellers, seconds (goal at %zu: each <= %.1f s)\n", largest,
                goal_seconds);
    std::printf("%10s %12s %12s %12s %12s\n", "propellers", "import csv", "write", "check",
                "import uiuc");
    for (std::size_t n = largest / 16; n <= largest; n *= 4) {
        const fs::path stand = dir / "stand.csv";
        const fs::path volume = dir / "volume.csv";
        const fs::path book = dir / "book.xlsx";
        write_text(stand, quorrin::bench::stand_csv_of(n));
        write_text(volume, quorrin::bench::volume_csv_of(n));
        quorrin::CsvImport imported;
        const double import_csv =
            seconds([&] { imported = quorrin::import_csv_files({stand}, {}); });
        const double write = seconds([&] { quorrin::write_catalogue(imported.tables, book); });
        std::size_t findings = 0;
        const double check =
            seconds([&] { findings = quorrin::check_catalogue(book, {1, 25, 1.225}).findings.size(); });
        std::size_t uiuc_propellers = 0;
        const double import_uiuc =
            seconds([&] { uiuc_propellers = quorrin::uiuc::import_uiuc({volume}).propellers; });
        std::printf("%10zu %12.3f %12.3f %12.3f %12.3f   (%zu and %zu propellers, %zu findings)\n",
                    n, import_csv, write, check, import_uiuc, imported.tables.DIAMETER.size(),
                    uiuc_propellers, findings);
        if (n == largest &&
            (import_csv > goal_seconds || check > goal_seconds || import_uiuc > goal_seconds)) {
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
