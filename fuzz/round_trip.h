#pragma once

// Round trips shared by the importer fuzz targets: the tables an importer made are written
// as a workbook and read back by the window's reader, and exported as CSV tables and
// imported again; both must give back the same cells. A mismatch traps, so that the
// fuzzer keeps the input. Refusals (CatalogueError) are fine: a writer may refuse what
// it cannot write, but never write something that reads back differently.

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/catalogue/importers/csv.h"
#include "core/catalogue/importers/exported_csv.h"
#include "core/catalogue/prop_tables.h"
#include "core/catalogue/reader/workbook.h"
#include "core/catalogue/writer.h"
#include "core/errors.h"

namespace quorrin::fuzz {

// A folder of this process's own for the files of one input, removed at exit.
inline const std::filesystem::path& scratch_folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorrin-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch_folder(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline void expect(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

inline bool same_number(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

inline bool same_cell(const Cell& a, const Cell& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
        case Cell::Kind::Empty:
            return true;
        case Cell::Kind::Text:
            return a.text == b.text;
        case Cell::Kind::Number:
        case Cell::Kind::Boolean:
            return same_number(a.number, b.number);
    }
    return false;
}

// The cells as a sheet holds them: trailing empty cells are no rows.
inline std::vector<Cell> sheet_cells(std::vector<Cell> cells) {
    while (!cells.empty() && cells.back().kind == Cell::Kind::Empty) {
        cells.pop_back();
    }
    return cells;
}

inline std::vector<Cell> sheet_cells(const NumberArray& numbers) {
    std::vector<Cell> cells;
    for (const double x : numbers.values) {
        Cell c;
        if (!std::isnan(x)) {
            c.kind = Cell::Kind::Number;
            c.number = x;
        }
        cells.push_back(c);
    }
    return sheet_cells(std::move(cells));
}

inline bool same_cells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (!same_cell(a[k], b[k])) {
            return false;
        }
    }
    return true;
}

// The eight sheets of tables, each as the cells a reader finds in column A.
inline std::vector<std::vector<Cell>> book_cells(const PropTables& t) {
    return {sheet_cells(t.DIAMETER), sheet_cells(t.PITCH), sheet_cells(t.STARTNUM),
            sheet_cells(t.ENDNUM),   sheet_cells(t.V),     sheet_cells(t.RPM),
            sheet_cells(t.HP),       sheet_cells(t.EFF)};
}

// A workbook has no empty text cells: the writer leaves a cell of empty text out, which
// reads back as an empty cell (a book the window refuses for its empty name, which the
// import's own check reports).
inline std::vector<Cell> without_empty_texts(std::vector<Cell> cells) {
    for (Cell& c : cells) {
        if (c.kind == Cell::Kind::Text && c.text.empty()) {
            c = Cell{};
        }
    }
    return sheet_cells(std::move(cells));
}

// Writer, then the window's reader: the same cells in every sheet.
inline void check_workbook_round_trip(const PropTables& tables) {
    const std::filesystem::path file = scratch_folder() / "round-trip.xlsx";
    try {
        write_catalogue(tables, file);
    } catch (const CatalogueError&) {
        return;
    }
    const Workbook book(file.string());
    const std::vector<std::vector<Cell>> expected = book_cells(tables);
    const char* names[] = {"DIAMETER", "PITCH", "STARTNUM", "ENDNUM", "V", "RPM", "HP", "EFF"};
    for (std::size_t s = 0; s < expected.size(); ++s) {
        expect(same_cells(sheet_cells(book.column_a(names[s])), without_empty_texts(expected[s])));
    }
}

// Export as two CSV tables, then import them: the same cells again.
inline void check_export_round_trip(const PropTables& tables) {
    std::string propellers;
    std::string points;
    try {
        propellers = exported_propellers_csv(tables);
        points = exported_points_csv(tables);
    } catch (const CatalogueError&) {
        return;
    }
    const PropTables back = read_exported_csv(parse_csv(propellers, exported_propellers_file),
                                              parse_csv(points, exported_points_file));
    const std::vector<std::vector<Cell>> a = book_cells(tables);
    const std::vector<std::vector<Cell>> b = book_cells(back);
    for (std::size_t s = 0; s < a.size(); ++s) {
        expect(same_cells(a[s], b[s]));
    }
}

inline void check_round_trips(const PropTables& tables) {
    check_export_round_trip(tables);
    check_workbook_round_trip(tables);
}

// Writes bytes to a file of the scratch folder and returns its path.
inline std::filesystem::path scratch_file(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = scratch_folder() / name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    expect(f != nullptr);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    expect(std::fclose(f) == 0 && written);
    return path;
}

}  // namespace quorrin::fuzz
