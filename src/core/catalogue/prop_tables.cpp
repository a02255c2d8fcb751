// The propeller tables and names from the catalogue workbook.
//
// Beyond reading the eight sheets, the layout rules (core/catalogue/layout.h) that would
// otherwise give wrong propellers without a word are applied here with the sheet and row:
// propeller sheets of unequal length (names and blocks would pair up wrongly), a STARTNUM
// below 1 (a block starting before the first point row), no propeller at all, and empty
// DIAMETER or PITCH cells (a name without its diameter or pitch). Point sheets of unequal
// length and STARTNUM/ENDNUM cells that are empty or fractional are left to the
// calculation, which reports them when a block needs them.
#include "core/catalogue/prop_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <future>
#include <limits>

#include "core/number_text.h"

namespace quorrin {

namespace {

bool all_whole(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), is_row_number);
}

// One sheet as a worker thread reads it: its cells (DIAMETER, PITCH) or its numbers with
// the layout findings of its cells, or the error that reading it ended with.
struct SheetReading {
    bool readable = false;
    std::vector<Cell> cells;
    NumberArray numbers;
    std::vector<LayoutFinding> findings;  // of the cells, in row order
    std::vector<std::size_t> text_rows;   // 0-based rows of text cells in a number sheet
    std::exception_ptr error;
};

SheetReading read_sheet(const Workbook& book, const std::string& sheet, bool as_numbers) {
    SheetReading out;
    try {
        if (as_numbers) {
            if (std::optional<std::vector<double>> xs = book.column_a_numbers(sheet)) {
                // Numbers and empty cells only: whole as the cell by cell reading counts it.
                out.numbers.values = std::move(*xs);
                out.numbers.whole = all_whole(out.numbers.values);
            } else {
                out.numbers = LayoutCheck::listing_into(out.findings)
                                  .numbers(book.column_a(sheet), sheet, &out.text_rows);
            }
        } else {
            out.cells = book.column_a(sheet);
        }
        out.readable = true;
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

// The sheets are read all at once on worker threads, each in its own worker, and taken up
// here one after another in the catalogue order, their findings reported as they are
// taken up: the tables, the moment after_first_sheet runs and the first finding are those
// of reading the sheets one by one, whatever the order in which the workers finish. A
// sheet that is missing is named together with every other missing one, where reading
// one by one would first have missed it.
class SheetReaders {
  public:
    SheetReaders(const Workbook& book, const LayoutCheck& check) : check_(check) {
        for (std::size_t k = 0; k < catalogue_sheet_order.size(); ++k) {
            const std::string sheet = catalogue_sheet_order[k];
            if (!book.has_sheet(sheet)) {
                missing_.push_back(sheet);
                continue;
            }
            const bool as_numbers = k >= 2;
            // On its own thread; where no thread can be had, read when taken up instead.
            readings_[k] = std::async(
                std::launch::async | std::launch::deferred,
                [&book, sheet, as_numbers] { return read_sheet(book, sheet, as_numbers); });
        }
    }

    // The sheet's reading; when it is missing or unreadable (and the check goes on), one
    // that is not readable and holds nothing.
    SheetReading take(std::size_t k) {
        if (!readings_[k].valid()) {
            if (!missing_reported_) {
                missing_reported_ = true;
                check_.missing(missing_);
            }
            return {};
        }
        SheetReading out = readings_[k].get();
        if (out.error) {
            try {
                std::rethrow_exception(out.error);
            } catch (...) {
                check_.unreadable(catalogue_sheet_order[k]);
            }
            return {};
        }
        for (LayoutFinding& finding : out.findings) {
            check_.report(std::move(finding));
        }
        return out;
    }

  private:
    const LayoutCheck& check_;
    std::vector<std::string> missing_;
    bool missing_reported_ = false;
    // Destroyed before the workbook goes: each future waits for its worker.
    std::array<std::future<SheetReading>, catalogue_sheet_order.size()> readings_;
};

}  // namespace

PropTables read_prop_tables(const Workbook& book, const std::function<void()>& after_first_sheet,
                            const LayoutCheck& check) {
    SheetReaders sheets(book, check);
    PropTables t;
    t.source = book.display_name();
    const SheetReading diameter = sheets.take(0);
    t.DIAMETER = diameter.cells;
    if (after_first_sheet) {
        after_first_sheet();
    }
    // Without DIAMETER (when the check goes on past it) there is no length to compare.
    const bool has_diameter = diameter.readable;
    const std::size_t propellers = t.DIAMETER.size();
    if (has_diameter) {
        check.propellers(propellers);
    }
    const auto propeller_sheet = [&](const char* sheet, const SheetReading& reading,
                                     std::size_t rows) {
        if (has_diameter && reading.readable) {
            check.propeller_rows(sheet, rows, propellers);
        }
    };

    const SheetReading pitch = sheets.take(1);
    t.PITCH = pitch.cells;
    propeller_sheet("PITCH", pitch, t.PITCH.size());
    t.V = sheets.take(2).numbers;
    t.RPM = sheets.take(3).numbers;
    const SheetReading start = sheets.take(4);
    t.STARTNUM = start.numbers;
    propeller_sheet("STARTNUM", start, t.STARTNUM.size());
    // Empty and fractional row numbers are the calculation's to refuse, when it takes up
    // the block; the check names each such cell at once.
    if (check.listing()) {
        check.row_number_cells("STARTNUM", t.STARTNUM, start.text_rows);
    }
    check.first_rows(t.STARTNUM);
    const SheetReading end = sheets.take(5);
    t.ENDNUM = end.numbers;
    propeller_sheet("ENDNUM", end, t.ENDNUM.size());
    if (check.listing()) {
        check.row_number_cells("ENDNUM", t.ENDNUM, end.text_rows);
    }
    t.HP = sheets.take(6).numbers;
    t.EFF = sheets.take(7).numbers;
    // The names are formed (and their cells refused) by prop_names; the check names every
    // cell that would spoil them.
    if (check.listing()) {
        check.name_cells(t.DIAMETER, t.PITCH);
    }
    return t;
}

PropTables read_prop_tables(const Workbook& book, const std::function<void()>& after_first_sheet) {
    return read_prop_tables(book, after_first_sheet,
                            LayoutCheck::first_throws(book.display_name()));
}

PropTables read_prop_tables(const std::string& path,
                            const std::function<void()>& after_first_sheet) {
    const Workbook book(path);
    return read_prop_tables(book, after_first_sheet);
}

std::vector<std::string> prop_names(const PropTables& tables) {
    const auto& diameters = tables.DIAMETER;
    const auto& pitches = tables.PITCH;
    // The file's name leads every message about the names, as it leads the reader's own.
    const LayoutCheck check = LayoutCheck::first_throws(tables.source);
    if (diameters.size() != pitches.size()) {
        check.report(LayoutFinding{finding_kind::propeller_rows, "PITCH", 0,
                                   "sheet \"DIAMETER\" has " + std::to_string(diameters.size()) +
                                       " propeller rows but \"PITCH\" has " +
                                       std::to_string(pitches.size())});
    }
    check.name_cells(diameters, pitches);

    // How the diameters read as text depends on the whole column: whole numbers as digits
    // (10), numbers with any fraction among them all with a point (10.0, 10.5), and a column
    // holding any text as each cell's own form.
    bool any_text = false;
    bool all_whole = true;
    for (const Cell& d : diameters) {
        if (d.kind == Cell::Kind::Text) {
            any_text = true;
        } else if (!is_row_number(d.number)) {
            all_whole = false;
        }
    }

    std::vector<std::string> names;
    names.reserve(diameters.size());
    for (std::size_t k = 0; k < diameters.size(); ++k) {
        const Cell& d = diameters[k];
        const Cell& p = pitches[k];
        std::string name;
        if (d.kind == Cell::Kind::Text) {
            name = d.text;
        } else if (any_text) {
            name = is_row_number(d.number) ? whole_text(d.number) : double_text(d.number);
        } else if (all_whole) {
            name = whole_text(d.number);
        } else {
            name = double_text(d.number);
        }
        name += " X ";
        name += p.text;
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace quorrin
