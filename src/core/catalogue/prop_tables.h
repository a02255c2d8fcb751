#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/catalogue/layout.h"
#include "core/catalogue/reader/workbook.h"

namespace quorrin {

// A table of numbers read from one sheet. Empty cells read as not-a-number.
struct NumberArray {
    std::vector<double> values;
    // True when every cell held a whole number: the table is then one of whole numbers,
    // which shows in number text (75, not 75.0) and can serve as row numbers.
    bool whole = true;

    std::size_t size() const { return values.size(); }
};

// The propeller tables: four with one element per propeller, four with one per data point.
struct PropTables {
    std::vector<Cell> DIAMETER;  // numbers (or texts), used only as text in the names
    std::vector<Cell> PITCH;     // texts
    NumberArray STARTNUM;        // first point row of each propeller's block, 1-based
    NumberArray ENDNUM;          // last point row, inclusive
    NumberArray V;               // airspeed, miles per hour
    NumberArray RPM;             // revolutions per minute
    NumberArray HP;              // shaft power, horsepower
    NumberArray EFF;             // efficiency, fraction
    // Where each propeller's points come from ("test-stand export, measured (run1.csv)"),
    // from the optional SOURCE sheet; empty when the book has none. The window does not
    // read it.
    std::vector<std::string> SOURCE;
    // Static measurements (airspeed 0, RPM swept), from the five optional sheets of
    // core/catalogue/static_sheets.h; all empty when the book has none. The window does not
    // read them. S_START and S_END: one element per propeller, the 1-based inclusive rows of
    // its static points, both not-a-number where it has none (and short of the propellers at
    // the end, as a sheet ends at its last value). S_RPM, S_THRUST (N) and S_POWER (shaft W):
    // one element per static point, thrust and power at the reference density rho_ref.
    NumberArray S_START;
    NumberArray S_END;
    NumberArray S_RPM;
    NumberArray S_THRUST;
    NumberArray S_POWER;
    std::string source;  // the workbook's name in messages; empty for tables made in code

    // The point rows that exist: the longest point table decides where a block is cut off;
    // a block that then reaches rows missing from a shorter table is refused by the
    // calculation and reported by the checks.
    std::size_t point_rows() const {
        return std::max({V.size(), RPM.size(), HP.size(), EFF.size()});
    }
};

// Reads the eight sheets from an open workbook in the catalogue's order: DIAMETER, then
// PITCH, V, RPM, STARTNUM, ENDNUM, HP, EFF. after_first_sheet runs right after DIAMETER
// has been read. Throws CatalogueError naming the file, sheet and row; when sheets are
// missing, the one message names them all. The sheets are read on worker threads while
// this waits; the tables, the moment after_first_sheet runs and the error thrown are the
// same as reading them one after another would give.
PropTables read_prop_tables(const Workbook& book, const std::function<void()>& after_first_sheet);

// The same reading with the layout rules' findings going to check. A listing check reads
// on past every fault: a sheet that is missing or unreadable reads as empty, a text cell in
// a number sheet as not-a-number; it also names each STARTNUM or ENDNUM cell that cannot
// serve as a row number and each name cell that prop_names would refuse.
PropTables read_prop_tables(const Workbook& book, const std::function<void()>& after_first_sheet,
                            const LayoutCheck& check);

// The same for the workbook file at path; a missing or unreadable file fails before
// after_first_sheet runs.
PropTables read_prop_tables(const std::string& path,
                            const std::function<void()>& after_first_sheet);

// The propeller names: diameter text + " X " + pitch text, one per propeller.
// Throws CatalogueError, led by tables.source, when a pitch cell does not hold text, a
// diameter or pitch cell is empty, or the two sheets differ in length.
std::vector<std::string> prop_names(const PropTables& tables);

}  // namespace quorrin
