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

#include "core/catalogue/importers/apc_import.h"
#include "core/catalogue/importers/csv.h"
#include "core/catalogue/importers/csv_import.h"
#include "core/catalogue/importers/motor_list.h"
#include "core/catalogue/importers/uiuc_import.h"
#include "core/number_text.h"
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

// A maker's performance table through `import apc`.
inline void run_apc_input(const std::uint8_t* data, std::size_t size) {
    try {
        const apc::Import imported =
            apc::import_tables({scratch_file("PER3_10x7.dat", bytes_of(data, size))}, {});
        check_round_trips(imported.tables);
    } catch (const CatalogueError&) {
    }
}

// A motor list as `rank --motors` reads it; a list that reads is written again (names as
// CSV fields, figures as their shortest positional digits) and must read back the same.
inline void run_motor_list_input(const std::uint8_t* data, std::size_t size) {
    std::vector<Motor> motors;
    try {
        motors = read_motor_list(scratch_file("motors.csv", bytes_of(data, size)));
    } catch (const CatalogueError&) {
        return;
    }
    std::string text = "name,kv,rm,i0,max_current\n";
    for (const Motor& m : motors) {
        text += csv_field(m.name) + "," + double_text(m.kv) + "," + double_text(m.rm) + "," +
                double_text(m.i0) + "," + (m.max_current ? double_text(*m.max_current) : "") + "\n";
    }
    std::vector<Motor> again;
    try {
        again = read_motor_list(scratch_file("again.csv", text));
    } catch (const CatalogueError&) {
        std::abort();  // a list that read once must read again
    }
    expect(again.size() == motors.size());
    for (std::size_t k = 0; k < motors.size(); ++k) {
        expect(again[k].name == motors[k].name && again[k].kv == motors[k].kv &&
               again[k].rm == motors[k].rm && again[k].i0 == motors[k].i0 &&
               again[k].max_current == motors[k].max_current);
    }
}

}  // namespace quorrin::fuzz
