#pragma once

// Static measurements of a catalogue: thrust and shaft power at airspeed 0 over a sweep of
// RPM, as a thrust stand records them. Five optional single-column sheets in the style of
// the eight (row 1 a header holding the sheet's name, values from row 2 down):
//   S_START, S_END      one row per propeller: the 1-based inclusive rows of its static
//                       points, both empty where it has none
//   S_RPM, S_THRUST,    one row per static point: revolutions per minute, thrust (N) and
//   S_POWER             shaft power (W), thrust and power at the reference density rho_ref
// The window reads only its eight sheets, so it opens a book with these as one without.
// A book without them is a book without static data. The rules below are run by the reader
// (the first finding throws) and by the check (every finding listed), in the same words.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/catalogue/layout.h"
#include "core/catalogue/prop_tables.h"

namespace quorrin {

inline constexpr std::array<const char*, 5> static_sheet_order = {"S_START", "S_END", "S_RPM",
                                                                  "S_THRUST", "S_POWER"};

namespace finding_kind {
inline constexpr const char* static_data = "bad-static-data";
}  // namespace finding_kind

// One static point: RPM, thrust (N) and shaft power (W) at the reference density.
struct StaticPoint {
    double rpm = 0;
    double thrust = 0;
    double power = 0;
    bool operator==(const StaticPoint&) const = default;
    auto operator<=>(const StaticPoint&) const = default;
};

// Whether the tables carry static sheets at all (a book may have them with no propeller
// holding static points).
bool has_static_sheets(const PropTables& tables);

// The static points of propeller p as 0-based rows [first, last) of S_RPM, S_THRUST and
// S_POWER; first == last when it has none. The tables must have passed the rules.
Block static_rows(const PropTables& tables, std::size_t p);

// How many propellers have static points.
std::size_t static_propellers(const PropTables& tables);

// Appends the static block of the propeller last added to tables' propeller sheets: its
// points in the order given (none: S_START and S_END empty for it).
void append_static_block(PropTables& tables, const std::vector<StaticPoint>& points);

// Clears the five sheets when no propeller has a static point, so that a book without static
// data is written without them.
void drop_empty_static_sheets(PropTables& tables);

// Reads the five sheets into tables where the book has any of them, and applies the rules:
// all five together; S_START and S_END no longer than the propeller sheets, each pair both
// empty or whole row numbers with S_START <= S_END within the static rows, the blocks in
// propeller order without overlap; S_RPM, S_THRUST and S_POWER of equal length and every
// value a positive finite number; at least two distinct RPMs per propeller with static
// points. tables' propeller sheets must have been read.
void read_static_sheets(const Workbook& book, PropTables& tables, const LayoutCheck& check);

// The same for the workbook at path, its first finding thrown as a CatalogueError led by
// the file's name.
void read_static_sheets(const std::string& path, PropTables& tables);

// The rules alone, on tables made in code (the writer runs them before writing).
void check_static_tables(const PropTables& tables, const LayoutCheck& check);

}  // namespace quorrin
