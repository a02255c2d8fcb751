#pragma once

// The entries shared by the importer fuzz targets (fuzz_*.cpp) and the replay test
// (tests/core/tst_fuzz_replay.cpp). Each writes the input into files of a scratch folder and
// runs the importer on them as `import` does, then the round trips of round_trip.h. A
// CatalogueError is the expected way for a bad input to end; anything else (another
// exception, a crash, a sanitizer report, a trap) is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/catalogue/importers/csv_import.h"
#include "core/catalogue/importers/uiuc_import.h"
#include "round_trip.h"

namespace quorrin::fuzz {

inline std::string bytes_of(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A UIUC run file: the input's first line is the file's name, the rest its text, so that
// the name's parsing (family, size, RPM) is fuzzed with the contents.
inline void run_uiuc_run_input(const std::uint8_t* data, std::size_t size) {
    const std::string input = bytes_of(data, size);
    const std::size_t end = input.find('\n');
    std::string name = input.substr(0, end);
    const std::string text = end == std::string::npos ? std::string() : input.substr(end + 1);
    // A name the file system takes as a plain file name in the scratch folder.
    if (name.empty() || name.size() > 200 ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string::npos || name == "." ||
        name == "..") {
        name = "apcsf_9x6_rd1234_5000.txt";
    }
    try {
        const uiuc::ImportResult result = uiuc::import_uiuc({scratch_file(name, text)});
        check_round_trips(result.tables);
    } catch (const CatalogueError&) {
    }
    std::filesystem::remove(scratch_folder() / name);
}

// A UIUC volume export (.csv).
inline void run_volume_csv_input(const std::uint8_t* data, std::size_t size) {
    try {
        const uiuc::ImportResult result =
            uiuc::import_uiuc({scratch_file("volume.csv", bytes_of(data, size))});
        check_round_trips(result.tables);
    } catch (const CatalogueError&) {
    }
}

// A test-stand export through `import csv`.
inline void run_stand_csv_input(const std::uint8_t* data, std::size_t size) {
    try {
        const CsvImport imported =
            import_csv_files({scratch_file("stand.csv", bytes_of(data, size))}, StandOptions{});
        check_round_trips(imported.tables);
    } catch (const CatalogueError&) {
    }
}

// The two tables of `export`, in one input: propellers.csv, a line "=====", points.csv.
inline void run_exported_pair_input(const std::uint8_t* data, std::size_t size) {
    const std::string input = bytes_of(data, size);
    const std::size_t split = input.find("\n=====\n");
    const std::string propellers = input.substr(0, split);
    const std::string points = split == std::string::npos ? std::string() : input.substr(split + 7);
    try {
        const CsvImport imported =
            import_csv_files({scratch_file(exported_propellers_file, propellers),
                              scratch_file(exported_points_file, points)},
                             StandOptions{});
        check_round_trips(imported.tables);
    } catch (const CatalogueError&) {
    }
}

}  // namespace quorrin::fuzz
