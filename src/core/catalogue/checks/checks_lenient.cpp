// The sheets read one by one for a book the window refuses: every fault that would stop
// the window's reader becomes a finding, and the reading goes on.
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "core/catalogue/checks/checks.h"
#include "core/errors.h"
#include "core/number_text.h"

namespace quorrin {

namespace {

// Stands for every cell without a usable number, so that a bad cell still takes up its row.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// k counts cells from 0 and the header is sheet row 1, so k = 0 is named as row 2.
std::string where(const std::string& sheet, std::size_t k) {
    return "sheet \"" + sheet + "\", row " + std::to_string(k + 2);
}

void error(std::vector<Finding>& findings, const char* kind, const std::string& sheet,
           std::size_t k, const std::string& what) {
    findings.push_back(
        Finding{kind, Finding::Severity::Error, sheet, k + 2, 0, where(sheet, k) + ": " + what});
}

// Reads sheets by name from one workbook and appends each fault to the caller's list instead of
// throwing a CatalogueError. It holds references only, so the book and the list must outlive it.
class LenientReader {
  public:
    LenientReader(const Workbook& book, std::vector<Finding>& findings)
        : book_(book), findings_(findings) {}

    // The cells of the sheet, or none when it is missing or cannot be read.
    std::vector<Cell> cells(const std::string& sheet) {
        if (!book_.has_sheet(sheet)) {
            findings_.push_back(Finding{finding_kind::missing_sheet, Finding::Severity::Error,
                                        sheet, 0, 0, "no sheet named \"" + sheet + "\""});
            return {};
        }
        try {
            // Reading comes before the sheet is marked readable, so a CatalogueError leaves it
            // unmarked and its empty result is not taken for a sheet without rows.
            std::vector<Cell> cells = book_.column_a(sheet);
            readable_.insert(sheet);
            return cells;
        } catch (const CatalogueError& e) {
            findings_.push_back(Finding{finding_kind::unreadable_sheet, Finding::Severity::Error,
                                        sheet, 0, 0, e.what()});
            return {};
        }
    }

    // A point sheet: text cells are corrupt points and read as not-a-number.
    NumberArray points(const std::string& sheet) {
        NumberArray out;
        for (const Cell& cell : cells(sheet)) {
            // Taken before the cell is added, so the size is still this cell's own 0-based index.
            const std::size_t k = out.values.size();
            if (cell.kind == Cell::Kind::Text) {
                error(findings_, finding_kind::corrupt_point, sheet, k,
                      "the text \"" + cell.text + "\" where a number is expected");
            }
            // Text cells are added too, as not-a-number: skipping one would shift every later
            // point up a row against the other point sheets. An empty cell gets no finding here,
            // but check_points reports the not-a-number it leaves.
            add(out, cell);
        }
        return out;
    }

    // STARTNUM or ENDNUM: each cell must be a whole number, STARTNUM one of at least 1.
    NumberArray row_numbers(const std::string& sheet, bool is_start) {
        NumberArray out;
        for (const Cell& cell : cells(sheet)) {
            const std::size_t k = out.values.size();
            add(out, cell);
            const double x = out.values.back();
            // The cell's kind is tested before its value, since text and empty cells both read as
            // not-a-number and would otherwise share the less exact message about whole numbers.
            if (cell.kind == Cell::Kind::Text) {
                error(findings_, finding_kind::row_number, sheet, k,
                      "the text \"" + cell.text + "\" where a row number is expected");
            } else if (cell.kind == Cell::Kind::Empty) {
                // The finiteness test is needed beside the truncation, because an infinity equals
                // its own truncation; 2.5 fails as it truncates to 2.
                error(findings_, finding_kind::row_number, sheet, k,
                      "empty cell where a row number is expected");
            } else if (!std::isfinite(x) || x != std::trunc(x)) {
                error(
                    findings_, finding_kind::row_number, sheet, k,
                    double_text(x) + " is not a whole number, so it cannot serve as a row number");
            } else if (is_start && x < 1) {
                // ENDNUM is spared this test because an empty block may end one row below its
                // start: STARTNUM 1 with ENDNUM 0.
                error(findings_, finding_kind::row_number, sheet, k,
                      whole_text(x) + " is below 1; point rows are counted from 1");
            }
        }
        return out;
    }

    // Whether the sheet exists and could be read.
    bool readable(const std::string& sheet) const { return readable_.count(sheet) > 0; }

  private:
    const Workbook& book_;
    std::vector<Finding>& findings_;
    // Filled by cells() alone, so readable() answers false for a sheet not yet read.
    std::set<std::string> readable_;

    // The number the reader keeps for a cell; not-a-number for what it would refuse.
    static void add(NumberArray& out, const Cell& cell) {
        const bool number = cell.kind == Cell::Kind::Number || cell.kind == Cell::Kind::Boolean;
        const double x = number ? cell.number : nan;
        // One fractional or unusable cell clears the flag for the whole table. The propeller
        // checks look at it on STARTNUM and ENDNUM to choose how a block's rows are found.
        if (!std::isfinite(x) || x != std::trunc(x)) {
            out.whole = false;
        }
        out.values.push_back(x);
    }
};

// The finding is about the sheet as a whole, so its row and propeller stay 0. Two STARTNUM cells
// against three diameters give "has 2 propeller rows, "DIAMETER" has 3".
void check_lengths(const std::string& sheet, std::size_t rows, std::size_t propellers,
                   std::vector<Finding>& findings) {
    if (rows != propellers) {
        findings.push_back(
            Finding{finding_kind::propeller_rows, Finding::Severity::Error, sheet, 0, 0,
                    "sheet \"" + sheet + "\" has " + std::to_string(rows) +
                        " propeller rows, \"DIAMETER\" has " + std::to_string(propellers)});
    }
}

// Each column is walked to its own length, since the two may differ here; a sheet that could not
// be read is empty and adds nothing.
void check_name_cells(const PropTables& t, std::vector<Finding>& findings) {
    for (std::size_t k = 0; k < t.DIAMETER.size(); ++k) {
        if (t.DIAMETER[k].kind == Cell::Kind::Empty) {
            error(findings, finding_kind::name_cell, "DIAMETER", k,
                  "empty cell; every propeller needs a diameter");
        }
    }
    for (std::size_t k = 0; k < t.PITCH.size(); ++k) {
        const Cell::Kind kind = t.PITCH[k].kind;
        if (kind == Cell::Kind::Empty) {
            error(findings, finding_kind::name_cell, "PITCH", k,
                  "empty cell; every propeller needs a pitch text");
        } else if (kind != Cell::Kind::Text) {
            error(findings, finding_kind::name_cell, "PITCH", k,
                  "a number where a text is expected (store the pitch as text)");
        }
    }
}

}  // namespace

// Reads all eight sheets whatever the earlier ones held, then runs the checks that need several of
// them. The tables returned may have columns of unequal length and not-a-number values, so their
// users must check both.
PropTables read_tables_leniently(const Workbook& book, std::vector<Finding>& findings) {
    LenientReader reader(book, findings);
    PropTables t;
    t.DIAMETER = reader.cells("DIAMETER");
    // An unreadable DIAMETER and one without rows both give an empty column; this tells them
    // apart, so that only the second is reported as having no propellers.
    const bool has_diameter = reader.readable("DIAMETER");
    if (has_diameter && t.DIAMETER.empty()) {
        findings.push_back(Finding{finding_kind::no_propellers, Finding::Severity::Error,
                                   "DIAMETER", 0, 0,
                                   "no propellers (sheet \"DIAMETER\" has no value below its "
                                   "header)"});
    }
    t.PITCH = reader.cells("PITCH");
    t.V = reader.points("V");
    t.RPM = reader.points("RPM");
    t.STARTNUM = reader.row_numbers("STARTNUM", true);
    t.ENDNUM = reader.row_numbers("ENDNUM", false);
    t.HP = reader.points("HP");
    t.EFF = reader.points("EFF");
    // DIAMETER sets the number of propellers, so without it there is nothing to measure the other
    // sheets against.
    if (has_diameter) {
        const std::size_t propellers = t.DIAMETER.size();
        const std::pair<const char*, std::size_t> sheets[] = {{"PITCH", t.PITCH.size()},
                                                              {"STARTNUM", t.STARTNUM.size()},
                                                              {"ENDNUM", t.ENDNUM.size()}};
        for (const auto& [sheet, rows] : sheets) {
            // An unreadable sheet already has its finding, and comparing its 0 rows would add a
            // misleading second one.
            if (reader.readable(sheet)) {
                check_lengths(sheet, rows, propellers, findings);
            }
        }
    }
    check_name_cells(t, findings);
    return t;
}

}  // namespace quorrin
