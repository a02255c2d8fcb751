#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/catalogue/importers/csv.h"
#include "core/catalogue/prop_tables.h"

namespace quorrin {

// A catalogue as three CSV tables, for inspecting, diffing and editing it:
//   propellers.csv  index,name,diameter,pitch,first_point,last_point,source
//   points.csv      row,v_mph,rpm,hp,eff
//   static.csv      propeller,rpm,thrust,power
// index and row count from 1; first_point and last_point are the STARTNUM and ENDNUM
// cells, so they name rows of points.csv. name is the window's name of the propeller, for
// reading only (empty when the book's cells give none). source is the propeller's text of
// the SOURCE sheet, empty when the book has none; a table without the source column (as
// written before it) reads as a book without SOURCE sheet. Numbers are the shortest text that
// reads back as the same double; an empty cell is an empty field. A text diameter is
// always in double quotes, so a text that reads as a number ("12") stays a text; a bare
// diameter that reads as a number is a number, a bare TRUE or FALSE a boolean. Pitch cells
// are texts.
//
// Both files begin with one line "# book <digest>", the same in both: a digest of the two
// tables as written. A pair whose lines differ, or of which only one has the line, is
// halves of two exports and is refused; a pair with no such line at all (written before
// the line existed) reads as before.

inline constexpr const char* exported_propellers_file = "propellers.csv";
inline constexpr const char* exported_points_file = "points.csv";
inline constexpr const char* exported_static_file = "static.csv";
inline constexpr const char* exported_identity_lead = "# book ";

std::string exported_propellers_csv(const PropTables& tables);
std::string exported_points_csv(const PropTables& tables);
std::string exported_static_csv(const PropTables& tables);

// Writes the three tables into folder (created when missing) through the safe-write
// primitive, every file complete before any replaces its old copy. Throws CatalogueError naming
// the file that cannot be written.
void export_catalogue_csv(const PropTables& tables, const std::filesystem::path& folder);

enum class ExportedTable { None, Propellers, Points, Static };

// Which exported table a file is, told by its header row alone.
ExportedTable exported_table_kind(const CsvTable& table);

// The book identity of an exported table's first line; empty when it has none.
std::optional<std::string> exported_book_identity(const CsvTable& table);

// Throws CatalogueError naming both files when they are not the tables of one export.
void check_same_book(const CsvTable& propellers, const CsvTable& points);

// For messages about a file that is not one of them: the three header rows.
std::string exported_headers_text();

// The tables back from the files (static_points may be null: no static data). Each point column is
// cut after its last non-empty cell, as the workbook reader reads a sheet, so an exported book
// reads back to the same tables. Throws CatalogueError naming the file and line for a missing or
// extra field, index or row numbers out of sequence, or a field that is not a number where one is
// due. static.csv's rows must name propellers of propellers.csv, in index order, each one's points
// together.
PropTables read_exported_csv(const CsvTable& propellers, const CsvTable& points,
                             const CsvTable* static_points = nullptr);

}  // namespace quorrin
