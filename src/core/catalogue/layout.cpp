/*
 * Turns each breach of the catalogue's layout rules into a LayoutFinding with its sheet, row and
 * message, and converts STARTNUM and ENDNUM values to row ranges. The rule methods hand their
 * findings to report, which throws or appends depending on whether findings_ is null, so code
 * after a report call runs only when listing. Rows are counted from 0 inside and become sheet rows
 * only in findings and messages. When listing, numbers runs before row_number_cells, which needs
 * the text rows it collected.
 */
#include "core/catalogue/layout.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>

#include "core/catalogue/prop_tables.h"
#include "core/errors.h"
#include "core/number_text.h"

namespace quorrin {

namespace {

bool is_row_number_sheet(std::string_view sheet) {
    return sheet == "STARTNUM" || sheet == "ENDNUM";
}

// "sheet "V", row 12" for 0-based value row k.
std::string value_location(const std::string& sheet, std::size_t k) {
    return sheet_location(sheet, value_sheet_row(k));
}

}  // namespace

// The finiteness test is needed because infinity equals its own truncation and would otherwise
// pass as whole.
bool is_row_number(double x) {
    return std::isfinite(x) && x == std::trunc(x);
}

bool is_first_row(double x) {
    return is_row_number(x) && x >= 1;
}

// STARTNUM and ENDNUM count from 1 and ENDNUM is inclusive, so only start is lowered by one: start
// 3, end 5 of 10 rows gives [2, 5). Start 12, end 15 of 10 rows gives [10, 10), which is empty.
// start must already satisfy is_first_row, since only its upper side is bounded here; end may be
// zero or negative.
Block block_rows(double start, double end, std::size_t rows) {
    // Clamped in double before converting, so that any whole value converts safely.
    const double count = static_cast<double>(rows);
    return Block{static_cast<std::size_t>(std::min(start - 1, count)),
                 static_cast<std::size_t>(std::clamp(end, 0.0, count))};
}

LayoutCheck LayoutCheck::first_throws(std::string source) {
    return LayoutCheck(std::move(source), nullptr);
}

// The check keeps a pointer to findings, so the vector must outlive it.
LayoutCheck LayoutCheck::listing_into(std::vector<LayoutFinding>& findings) {
    return LayoutCheck({}, &findings);
}

void LayoutCheck::report(LayoutFinding finding) const {
    if (findings_ == nullptr) {
        throw CatalogueError(source_.empty() ? finding.message : source_ + ": " + finding.message);
    }
    findings_->push_back(std::move(finding));
}

// Call only from inside a catch handler: a bare throw with no exception in flight ends the
// program.
void LayoutCheck::unreadable(const std::string& sheet) const {
    if (findings_ == nullptr) {
        throw;
    }
    // Rethrown to sort it by type; anything other than a CatalogueError passes on to the caller
    // even when listing.
    try {
        throw;
    } catch (const CatalogueError& e) {
        findings_->push_back(LayoutFinding{finding_kind::unreadable_sheet, sheet, 0, e.what()});
    }
}

void LayoutCheck::missing(const std::vector<std::string>& sheets) const {
    if (sheets.empty()) {
        return;
    }
    if (listing()) {
        // Each sheet its own finding, so that a list by sheet shows every one.
        for (const std::string& sheet : sheets) {
            report(LayoutFinding{finding_kind::missing_sheet, sheet, 0,
                                 "no sheet named \"" + sheet + "\""});
        }
        return;
    }
    // One finding has to name them all here, because report throws and a second one would never be
    // reached.
    std::string message;
    if (sheets.size() == 1) {
        message = "no sheet named \"" + sheets.front() + "\"";
    } else {
        message = "no sheets named ";
        for (std::size_t k = 0; k < sheets.size(); ++k) {
            // Three sheets read as "V", "RPM" and "HP": nothing before the first, " and " before
            // the last, a comma before those between.
            message += k == 0 ? "" : k + 1 == sheets.size() ? " and " : ", ";
            message += "\"" + sheets[k] + "\"";
        }
    }
    report(LayoutFinding{finding_kind::missing_sheet, sheets.front(), 0, message});
}

// Every cell adds exactly one value, so index k in the result still stands for sheet row k + 2.
// One fraction, empty cell or text clears whole for the entire sheet.
NumberArray LayoutCheck::numbers(const std::vector<Cell>& cells, const std::string& sheet,
                                 std::vector<std::size_t>* text_rows) const {
    const char* kind =
        is_row_number_sheet(sheet) ? finding_kind::row_number : finding_kind::corrupt_point;
    NumberArray out;
    out.values.reserve(cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Cell& cell = cells[k];
        switch (cell.kind) {
            case Cell::Kind::Number:
            case Cell::Kind::Boolean:
                out.values.push_back(cell.number);
                if (!is_row_number(cell.number)) {
                    out.whole = false;
                }
                break;
            case Cell::Kind::Empty:
                out.values.push_back(std::numeric_limits<double>::quiet_NaN());
                out.whole = false;
                break;
            case Cell::Kind::Text:
                report(LayoutFinding{kind, sheet, value_sheet_row(k),
                                     value_location(sheet, k) + ": the text \"" + cell.text +
                                         "\" where a number is expected"});
                out.values.push_back(std::numeric_limits<double>::quiet_NaN());
                out.whole = false;
                if (text_rows != nullptr) {
                    // Appended in ascending order, as row_number_cells requires of its skip list.
                    text_rows->push_back(k);
                }
                break;
        }
    }
    return out;
}

void LayoutCheck::propellers(std::size_t diameter_rows) const {
    if (diameter_rows == 0) {
        report(LayoutFinding{finding_kind::no_propellers, "DIAMETER", 0,
                             "no propellers (sheet \"DIAMETER\" has no value below its header)"});
    }
}

void LayoutCheck::propeller_rows(const std::string& sheet, std::size_t rows,
                                 std::size_t diameter_rows) const {
    if (rows == diameter_rows) {
        return;
    }
    // The propeller sheets describe the same propellers row by row, so names and blocks
    // would pair up wrongly.
    const std::size_t k = std::min(rows, diameter_rows);
    const std::string longer = rows > diameter_rows ? sheet : "DIAMETER";
    const std::string shorter = rows > diameter_rows ? "DIAMETER" : sheet;
    report(LayoutFinding{finding_kind::propeller_rows, sheet, 0,
                         value_location(shorter, k) + ": no value, but \"" + longer +
                             "\" has one there (sheet \"" + sheet + "\" has " +
                             std::to_string(rows) + " propeller rows, \"DIAMETER\" has " +
                             std::to_string(diameter_rows) + ")"});
}

// Empty and text cells arrive as not-a-number and are passed over. When listing, a 0 is reported
// here but 0.5 is not, so row_number_cells must also run on STARTNUM for the list to be complete.
void LayoutCheck::first_rows(const NumberArray& startnum) const {
    for (std::size_t k = 0; k < startnum.size(); ++k) {
        const double first = startnum.values[k];
        // A fractional value is named by row_number_cells when listing; once is enough.
        if (std::isfinite(first) && first < 1 && (!listing() || is_row_number(first))) {
            report(LayoutFinding{finding_kind::row_number, "STARTNUM", value_sheet_row(k),
                                 value_location("STARTNUM", k) + ": " + whole_text(first) +
                                     " is below 1; point rows are counted from 1"});
        }
    }
}

void LayoutCheck::row_number_cells(const std::string& sheet, const NumberArray& table,
                                   const std::vector<std::size_t>& skip) const {
    // Walks skip alongside the table. Text cells are not-a-number just like empty ones, so without
    // skip they would be listed a second time as empty; an out-of-order entry would stall the
    // iterator and let later ones through.
    auto skipped = skip.begin();
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (skipped != skip.end() && *skipped == k) {
            ++skipped;
            continue;
        }
        const double x = table.values[k];
        if (std::isnan(x)) {
            report(LayoutFinding{
                finding_kind::row_number, sheet, value_sheet_row(k),
                value_location(sheet, k) + ": empty cell where a row number is expected"});
        } else if (!is_row_number(x)) {
            report(LayoutFinding{finding_kind::row_number, sheet, value_sheet_row(k),
                                 value_location(sheet, k) + ": " + double_text(x) +
                                     " is not a whole number, so it cannot serve as a row number"});
        }
    }
}

// Each column is walked to its own length, so unequal sheets can be passed when listing. A
// diameter may be text, number or boolean, but a pitch must be text because prop_names appends the
// cell's text to the name.
void LayoutCheck::name_cells(const std::vector<Cell>& diameter,
                             const std::vector<Cell>& pitch) const {
    for (std::size_t k = 0; k < diameter.size(); ++k) {
        if (diameter[k].kind == Cell::Kind::Empty) {
            report(LayoutFinding{
                finding_kind::name_cell, "DIAMETER", value_sheet_row(k),
                value_location("DIAMETER", k) + ": empty cell; every propeller needs a diameter"});
        }
    }
    for (std::size_t k = 0; k < pitch.size(); ++k) {
        const Cell::Kind kind = pitch[k].kind;
        if (kind == Cell::Kind::Empty) {
            report(LayoutFinding{
                finding_kind::name_cell, "PITCH", value_sheet_row(k),
                value_location("PITCH", k) + ": empty cell; every propeller needs a pitch text"});
        } else if (kind != Cell::Kind::Text) {
            report(LayoutFinding{finding_kind::name_cell, "PITCH", value_sheet_row(k),
                                 value_location("PITCH", k) + ": a " +
                                     (kind == Cell::Kind::Boolean ? "boolean" : "number") +
                                     " where a text is expected (store the pitch as text)"});
        }
    }
}

}  // namespace quorrin
