#pragma once

// The catalogue's layout rules, written once: the sheets and their order, equal lengths of
// the propeller sheets, number cells in the point and row-number sheets, STARTNUM and
// ENDNUM values that can serve as row numbers, and name cells. The reader and the check
// run the same rules through a LayoutCheck: the reader's throws the first finding, the
// check's lists them all.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/catalogue/reader/workbook.h"

namespace quorrin {

struct NumberArray;

// The eight sheets in the order in which they are taken up; the first four hold one row per
// propeller, the others one per point row, except STARTNUM and ENDNUM (one per propeller).
inline constexpr std::array<const char*, 8> catalogue_sheet_order = {
    "DIAMETER", "PITCH", "V", "RPM", "STARTNUM", "ENDNUM", "HP", "EFF"};

// Kinds of layout finding (the check lists them under these names).
namespace finding_kind {
inline constexpr const char* unreadable_sheet = "unreadable-sheet";
inline constexpr const char* missing_sheet = "missing-sheet";
inline constexpr const char* no_propellers = "no-propellers";
inline constexpr const char* propeller_rows = "propeller-rows-unequal";
inline constexpr const char* name_cell = "bad-name-cell";
inline constexpr const char* row_number = "bad-row-number";
inline constexpr const char* corrupt_point = "corrupt-point";
}  // namespace finding_kind

// One breach of a layout rule.
struct LayoutFinding {
    const char* kind = "";
    std::string sheet;    // empty when none applies
    std::size_t row = 0;  // the sheet row (the header is row 1), 0 when none applies
    std::string message;  // as the reader words it, without the file's name
};

// Value row k (0-based) stands in sheet row k + 2, below the header.
constexpr std::size_t value_sheet_row(std::size_t k) {
    return k + 2;
}

// A value that can serve as a row number: finite and whole. A first row must also be at
// least 1, since point rows count from 1.
bool is_row_number(double x);
bool is_first_row(double x);

// The point rows [first, last) of a block from STARTNUM start and ENDNUM end, both row
// numbers, clamped to the rows the point tables hold; first >= last means empty.
struct Block {
    std::size_t first = 0;
    std::size_t last = 0;
};
Block block_rows(double start, double end, std::size_t rows);

// Where the rules' findings go.
class LayoutCheck {
  public:
    // Throws the first finding as a CatalogueError led by source ("source: message", or the
    // message alone when source is empty).
    static LayoutCheck first_throws(std::string source);
    // Adds every finding to findings and goes on.
    static LayoutCheck listing_into(std::vector<LayoutFinding>& findings);

    bool listing() const { return findings_ != nullptr; }
    void report(LayoutFinding finding) const;

    // Reading sheet failed with the exception being handled: rethrown as it is when the
    // first finding throws, listed when it is a CatalogueError otherwise.
    void unreadable(const std::string& sheet) const;
    // The sheets of the catalogue order that the book lacks, all named in one finding.
    void missing(const std::vector<std::string>& sheets) const;

    // The cells of a number sheet as numbers: empty cells as not-a-number, booleans as 0
    // or 1; a text cell is a finding (a corrupt point, or a bad row number in STARTNUM and
    // ENDNUM) and reads as not-a-number. text_rows, when given, receives the 0-based rows
    // of text cells.
    NumberArray numbers(const std::vector<Cell>& cells, const std::string& sheet,
                        std::vector<std::size_t>* text_rows = nullptr) const;
    // DIAMETER must hold at least one propeller.
    void propellers(std::size_t diameter_rows) const;
    // A propeller sheet as long as DIAMETER; the first row that one of them lacks is named.
    void propeller_rows(const std::string& sheet, std::size_t rows,
                        std::size_t diameter_rows) const;
    // Every finite STARTNUM at least 1.
    void first_rows(const NumberArray& startnum) const;
    // Every STARTNUM or ENDNUM cell a row number; rows in skip (ascending) are left out,
    // having been reported already.
    void row_number_cells(const std::string& sheet, const NumberArray& table,
                          const std::vector<std::size_t>& skip) const;
    // Every propeller with a diameter (all DIAMETER cells first) and a pitch text.
    void name_cells(const std::vector<Cell>& diameter, const std::vector<Cell>& pitch) const;

  private:
    LayoutCheck(std::string source, std::vector<LayoutFinding>* findings)
        : source_(std::move(source)), findings_(findings) {}

    std::string source_;
    std::vector<LayoutFinding>* findings_;
};

}  // namespace quorrin
