// The UIUC import: all 1,190 run files of volumes 1-2 (the UIUC-propDB folder of the
// shared data, when it is present), read, converted and written as a catalogue workbook,
// as `quorrin-catalogue import uiuc DIR -o OUT.xlsx` does. Goal: at most 0.5 s.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/catalogue/importers/uiuc_import.h"
#include "core/catalogue/writer.h"

namespace fs = std::filesystem;

int main() {
    const fs::path folder = fs::path(QUORRIN_SHARED_DIR) /
                            "data/uiuc/raw/uiuc-propdb-vol1-2__liamcollins_python-projects/"
                            "UIUC-propDB";
    if (!fs::is_directory(folder)) {
        std::printf("import uiuc: skipped (no %s)\n", folder.c_str());
        return 0;
    }
    const fs::path out = fs::temp_directory_path() / "bench_import_uiuc.xlsx";
    using clock = std::chrono::steady_clock;
    std::vector<double> totals, imports;
    std::size_t points = 0;
    for (int i = 0; i < 7; ++i) {
        const auto start = clock::now();
        const quorrin::uiuc::ImportResult result = quorrin::uiuc::import_uiuc({folder});
        const auto imported = clock::now();
        quorrin::write_catalogue(result.tables, out);
        const auto written = clock::now();
        points = result.points;
        imports.push_back(std::chrono::duration<double>(imported - start).count());
        totals.push_back(std::chrono::duration<double>(written - start).count());
    }
    fs::remove(out);
    std::sort(imports.begin(), imports.end());
    std::sort(totals.begin(), totals.end());
    std::printf(
        "import uiuc, 1,190 run files (%zu points): median %.3f s (reading and "
        "converting %.3f s, goal 0.5 s)\n",
        points, totals[totals.size() / 2], imports[imports.size() / 2]);
    return 0;
}
