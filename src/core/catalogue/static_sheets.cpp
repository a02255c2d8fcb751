/*
 * Reads, checks, builds and queries the static columns of the propeller tables. Reading turns five
 * sheet columns into numbers, with NaN for an empty or text cell, then applies the same Rules that
 * check_static_tables applies to tables made in code. S_START and S_END hold 1-based inclusive
 * rows while the vectors are indexed from 0, so the code shifts by one between them. Findings go
 * to the caller's LayoutCheck, which may throw or return, so the code after a report must cope
 * with the bad value. When building, append_static_block runs once per propeller, after its
 * DIAMETER row is added, and drop_empty_static_sheets after the last.
 */
#include "core/catalogue/static_sheets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/catalogue/reader/workbook.h"
#include "core/errors.h"
#include "core/number_text.h"

namespace quorrin {

namespace {

// Marks a cell without a usable number. NaN is unequal even to itself, so it has to be tested with
// std::isnan.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::string value_location(const std::string& sheet, std::size_t k) {
    return sheet_location(sheet, value_sheet_row(k));
}

std::string number_text(double x) {
    return is_row_number(x) ? whole_text(x) : double_text(x);
}

// The whole flag is only ever cleared here, so a single value such as 2.5 settles it for the
// column.
void add_number(NumberArray& column, double value) {
    column.values.push_back(value);
    if (!is_row_number(value)) {
        column.whole = false;
    }
}

// A row past the column's end reads like an empty cell, so S_START and S_END may be shorter than
// DIAMETER.
double at(const NumberArray& column, std::size_t k) {
    return k < column.size() ? column.values[k] : nan;
}

// Rows of each static point sheet already reported as text cells.
using TextRows = std::array<std::vector<std::size_t>, 3>;

// Holds references only, so the tables, the check and the text rows must outlive it. Both callers
// construct it and call run in one statement, which keeps a temporary TextRows alive long enough.
class Rules {
  public:
    Rules(const PropTables& t, const LayoutCheck& check, const TextRows& texts)
        : t_(t), check_(check), texts_(texts) {}

    void run() const {
        const std::size_t propellers = t_.DIAMETER.size();
        for (const auto* sheet : {&t_.S_START, &t_.S_END}) {
            if (sheet->size() > propellers) {
                const char* name = sheet == &t_.S_START ? "S_START" : "S_END";
                // Index propellers is the first row without a propeller, so one finding covers the
                // whole excess.
                report(name, propellers,
                       "a value below the last propeller (sheet \"DIAMETER\" has " +
                           plural(propellers, "propeller row", "propeller rows") + ")");
            }
        }
        const std::size_t rows = point_sheets();
        std::size_t previous_end = 0;  // the last static row of the blocks so far
        std::size_t previous = 0;      // the propeller it belongs to, 1-based
        for (std::size_t k = 0; k < propellers; ++k) {
            const double start = at(t_.S_START, k);
            const double end = at(t_.S_END, k);
            if (std::isnan(start) && std::isnan(end)) {
                continue;
            }
            if (std::isnan(start) || std::isnan(end)) {
                const char* empty = std::isnan(start) ? "S_START" : "S_END";
                const char* other = std::isnan(start) ? "S_END" : "S_START";
                report(empty, k,
                       std::string("empty cell, but \"") + other +
                           "\" has a value there (both are empty for a propeller without "
                           "static points)");
                continue;
            }
            if (!is_first_row(start) || !is_row_number(end)) {
                const bool bad_start = !is_first_row(start);
                report(bad_start ? "S_START" : "S_END", k,
                       number_text(bad_start ? start : end) +
                           " is not a static point row (a whole number from 1)");
                continue;
            }
            if (end < start) {
                report("S_END", k,
                       whole_text(end) + " is below S_START " + whole_text(start) +
                           " (a propeller without static points has both cells empty)");
                continue;
            }
            // Compared as doubles before the casts below, so that a huge end is refused here
            // instead of overflowing std::size_t.
            if (end > static_cast<double>(rows)) {
                report("S_END", k,
                       "the static block ends at row " + whole_text(end) +
                           ", past the last static point row " + std::to_string(rows));
                continue;
            }
            const auto first = static_cast<std::size_t>(start);
            const auto last = static_cast<std::size_t>(end);
            if (first <= previous_end) {
                report("S_START", k,
                       "the static block starts at row " + whole_text(start) +
                           ", not after that of propeller " + std::to_string(previous) +
                           " (to row " + std::to_string(previous_end) +
                           "): static blocks run in propeller order without overlap");
            }
            // An overlapping block that ends early must not pull the limit back: after rows 1 to
            // 10 and then 5 to 8 it stays 10, so a block starting at 9 still counts as an overlap.
            previous_end = std::max(previous_end, last);
            previous = k + 1;
            // Turns 1-based inclusive rows into a 0-based half-open range: rows 3 to 5 become 2
            // and 5, covering indexes 2, 3 and 4.
            distinct_speeds(k, first - 1, last);
        }
    }

  private:
    void report(const char* sheet, std::size_t k, const std::string& what) const {
        check_.report(LayoutFinding{finding_kind::static_data, sheet, value_sheet_row(k),
                                    value_location(sheet, k) + ": " + what});
    }

    // The point sheets' common length, each value positive and finite; a shorter sheet is
    // named at its first missing row.
    std::size_t point_sheets() const {
        // The longest sheet sets the length. With 10 speeds and thrusts but 8 powers, S_POWER is
        // reported at index 8, its first missing row.
        const std::size_t rows = std::max({t_.S_RPM.size(), t_.S_THRUST.size(), t_.S_POWER.size()});
        const std::array<std::pair<const char*, const NumberArray*>, 3> sheets{
            {{"S_RPM", &t_.S_RPM}, {"S_THRUST", &t_.S_THRUST}, {"S_POWER", &t_.S_POWER}}};
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            const auto& [name, sheet] = sheets[s];
            const std::vector<std::size_t>& texts = texts_[s];
            if (sheet->size() < rows) {
                report(name, sheet->size(),
                       "no value, but another static point sheet has one there (sheet \"" +
                           std::string(name) + "\" has " + std::to_string(sheet->size()) +
                           " rows of " + std::to_string(rows) + ")");
            }
            for (std::size_t k = 0; k < sheet->size(); ++k) {
                const double x = sheet->values[k];
                // A text cell was stored as NaN, so without this test it would be reported a
                // second time as an empty cell.
                if (std::find(texts.begin(), texts.end(), k) != texts.end()) {
                    continue;  // named as a text already
                }
                // Tested before the finite check, which NaN would fail too and so be described as
                // a number that is not positive.
                if (std::isnan(x)) {
                    report(name, k, "empty cell where a static point's value is expected");
                } else if (!std::isfinite(x) || !(x > 0)) {
                    report(name, k, number_text(x) + " is not a positive number");
                }
            }
        }
        return rows;
    }

    void distinct_speeds(std::size_t k, std::size_t first, std::size_t last) const {
        const double rpm = at(t_.S_RPM, first);
        for (std::size_t r = first + 1; r < last; ++r) {
            // Returns at the first differing speed. A NaN differs from everything, so a block of
            // two or more rows with an unreadable speed gets no further finding here, while a
            // block of one row skips the loop and is reported.
            if (at(t_.S_RPM, r) != rpm) {
                return;
            }
        }
        report("S_START", k,
               "the static points (rows " + std::to_string(first + 1) + " to " +
                   std::to_string(last) + ") have one RPM (" + number_text(rpm) +
                   "); at least two distinct RPMs are needed");
    }

    const PropTables& t_;
    const LayoutCheck& check_;
    const TextRows& texts_;
};

// The cells of one static sheet as numbers; a text cell is a finding and reads as
// not-a-number.
NumberArray numbers_of(const std::vector<Cell>& cells, const std::string& sheet,
                       const LayoutCheck& check, std::vector<std::size_t>& text_rows) {
    NumberArray out;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Cell& cell = cells[k];
        if (cell.kind == Cell::Kind::Text) {
            check.report(LayoutFinding{finding_kind::static_data, sheet, value_sheet_row(k),
                                       value_location(sheet, k) + ": the text \"" + cell.text +
                                           "\" where a number is expected"});
            // The NaN holds the cell's place, so that later values keep their row index.
            add_number(out, nan);
            text_rows.push_back(k);
        } else if (cell.kind == Cell::Kind::Empty) {
            add_number(out, nan);
        } else {
            add_number(out, cell.number);
        }
    }
    return out;
}

}  // namespace

// Goes by values, not by sheet names: five sheets with nothing below their headers count as no
// static data.
bool has_static_sheets(const PropTables& tables) {
    return !tables.S_START.values.empty() || !tables.S_END.values.empty() ||
           !tables.S_RPM.values.empty() || !tables.S_THRUST.values.empty() ||
           !tables.S_POWER.values.empty();
}

Block static_rows(const PropTables& tables, std::size_t p) {
    const double start = at(tables.S_START, p);
    const double end = at(tables.S_END, p);
    // The comparison alone would let NaN through, since end < start is false for it; the two row
    // tests have to turn empty cells away.
    if (!is_first_row(start) || !is_row_number(end) || end < start) {
        return {};
    }
    return block_rows(start, end, tables.S_RPM.size());
}

std::size_t static_propellers(const PropTables& tables) {
    std::size_t count = 0;
    for (std::size_t p = 0; p < tables.DIAMETER.size(); ++p) {
        const Block b = static_rows(tables, p);
        count += b.last > b.first ? 1 : 0;
    }
    return count;
}

// The propeller's DIAMETER row must be there already, as its index p is taken from that column's
// length. If the fourth propeller is the first to come here, p is 3 and three empty pairs are
// added before its own. S_START and S_END grow in step, so testing the length of one is enough.
void append_static_block(PropTables& tables, const std::vector<StaticPoint>& points) {
    // Propellers before this one that had no sheet entries get their empty cells.
    const std::size_t p = tables.DIAMETER.empty() ? 0 : tables.DIAMETER.size() - 1;
    while (tables.S_START.size() < p) {
        add_number(tables.S_START, nan);
        add_number(tables.S_END, nan);
    }
    // Without this exit a propeller with no points would get an end one below its start, which the
    // rules refuse.
    if (points.empty()) {
        add_number(tables.S_START, nan);
        add_number(tables.S_END, nan);
        return;
    }
    // Must be taken before the points are added, and S_END after them. With 10 rows present and 4
    // new points, the block runs from 11 to 14.
    add_number(tables.S_START, static_cast<double>(tables.S_RPM.size() + 1));
    for (const StaticPoint& point : points) {
        add_number(tables.S_RPM, point.rpm);
        add_number(tables.S_THRUST, point.thrust);
        add_number(tables.S_POWER, point.power);
    }
    add_number(tables.S_END, static_cast<double>(tables.S_RPM.size()));
}

void drop_empty_static_sheets(PropTables& tables) {
    // S_START and S_END may still hold empty cells for the propellers, which would make
    // has_static_sheets true, so the point rows decide.
    if (tables.S_RPM.values.empty()) {
        for (NumberArray* column :
             {&tables.S_START, &tables.S_END, &tables.S_RPM, &tables.S_THRUST, &tables.S_POWER}) {
            *column = {};
        }
    }
}

void check_static_tables(const PropTables& tables, const LayoutCheck& check) {
    if (has_static_sheets(tables)) {
        // Tables made in code have no text cells to skip, hence the empty TextRows.
        Rules(tables, check, TextRows{}).run();
    }
}

void read_static_sheets(const Workbook& book, PropTables& tables, const LayoutCheck& check) {
    std::vector<std::string> missing;
    bool any = false;
    for (const char* sheet : static_sheet_order) {
        if (book.has_sheet(sheet)) {
            any = true;
        } else {
            missing.push_back(sheet);
        }
    }
    if (!any) {
        return;
    }
    // An incomplete set is reported sheet by sheet, with row 0 because no cell is concerned, and
    // tables stays untouched.
    if (!missing.empty()) {
        for (const std::string& sheet : missing) {
            check.report(LayoutFinding{finding_kind::static_data, sheet, 0,
                                       "no sheet named \"" + sheet +
                                           "\" beside the other static sheets (S_START, S_END, "
                                           "S_RPM, S_THRUST and S_POWER go together)"});
        }
        return;
    }
    // The order must match static_sheet_order, since one index s picks the sheet name, the column
    // and its text rows.
    NumberArray* const columns[] = {&tables.S_START, &tables.S_END, &tables.S_RPM, &tables.S_THRUST,
                                    &tables.S_POWER};
    std::array<std::vector<std::size_t>, 5> text_rows;
    for (std::size_t s = 0; s < static_sheet_order.size(); ++s) {
        const std::string sheet = static_sheet_order[s];
        std::vector<Cell> cells;
        try {
            cells = book.column_a(sheet);
        } catch (const CatalogueError& error) {
            // When findings are listed, an unreadable sheet becomes one of them, and the columns
            // filled so far are cleared so that no half-read set remains.
            if (!check.listing()) {
                throw;
            }
            check.report(LayoutFinding{finding_kind::static_data, sheet, 0, error.what()});
            for (NumberArray* column : columns) {
                *column = {};
            }
            return;
        }
        *columns[s] = numbers_of(cells, sheet, check, text_rows[s]);
    }
    // A text in S_START or S_END reads as NaN and would make its pair look half empty, so the
    // rules are left out after such a finding. Texts in the point sheets do not stop them; their
    // rows are handed over in the order S_RPM, S_THRUST, S_POWER that point_sheets uses.
    if (text_rows[0].empty() && text_rows[1].empty()) {
        Rules(tables, check, TextRows{text_rows[2], text_rows[3], text_rows[4]}).run();
    }
}

// DIAMETER must be filled before this call, because its length is the propeller count that the
// rules measure against.
void read_static_sheets(const std::string& path, PropTables& tables) {
    const Workbook book(path);
    read_static_sheets(book, tables, LayoutCheck::first_throws(book.display_name()));
}

}  // namespace quorrin
