// The propeller tables and names from the catalogue workbook.
//
// Beyond reading the eight sheets, a few layout faults that would otherwise give wrong
// propellers without a word are refused here with the sheet and row: propeller sheets of
// unequal length (names and blocks would pair up wrongly), a STARTNUM below 1 (a block
// starting before the first point row), no propeller at all, and empty DIAMETER or PITCH
// cells (a name without its diameter or pitch). Point sheets of unequal length and
// STARTNUM/ENDNUM cells that are empty or fractional are left to the calculation, which
// reports them when a block needs them.
#include "core/catalogue/prop_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <future>
#include <limits>

#include "core/errors.h"
#include "core/number_text.h"

namespace quorrin {

namespace {

bool is_whole(double x) {
    return std::isfinite(x) && x == std::trunc(x);
}

// Value row k (0-based) stands in sheet row k + 2, below the header.
std::string sheet_row(const std::string& sheet, std::size_t k) {
    return "sheet \"" + sheet + "\", row " + std::to_string(k + 2);
}

NumberArray to_numbers(const std::vector<Cell>& cells, const Workbook& book,
                       const std::string& sheet) {
    NumberArray out;
    out.values.reserve(cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Cell& cell = cells[k];
        switch (cell.kind) {
            case Cell::Kind::Number:
            case Cell::Kind::Boolean:
                out.values.push_back(cell.number);
                if (!std::isfinite(cell.number) || cell.number != std::trunc(cell.number)) {
                    out.whole = false;
                }
                break;
            case Cell::Kind::Empty:
                out.values.push_back(std::numeric_limits<double>::quiet_NaN());
                out.whole = false;
                break;
            case Cell::Kind::Text:
                throw CatalogueError(book.display_name() + ": " + sheet_row(sheet, k) +
                                     ": the text \"" + cell.text + "\" where a number is expected");
        }
    }
    return out;
}

// The propeller sheets describe the same propellers row by row, so they must be equally
// long; the first row that one of them lacks is named.
void check_propeller_rows(const Workbook& book, const std::string& sheet, std::size_t rows,
                          std::size_t diameter_rows) {
    if (rows == diameter_rows) {
        return;
    }
    const std::size_t k = std::min(rows, diameter_rows);
    const std::string longer = rows > diameter_rows ? sheet : "DIAMETER";
    const std::string shorter = rows > diameter_rows ? "DIAMETER" : sheet;
    throw CatalogueError(book.display_name() + ": " + sheet_row(shorter, k) + ": no value, but \"" +
                         longer + "\" has one there (sheet \"" + sheet + "\" has " +
                         std::to_string(rows) + " propeller rows, \"DIAMETER\" has " +
                         std::to_string(diameter_rows) + ")");
}

// The sheets in the order in which they are taken up, as one reading after the other
// would read them; the first four are propeller sheets, the others point sheets.
constexpr std::array<const char*, 8> sheet_order = {"DIAMETER", "PITCH",  "V",  "RPM",
                                                    "STARTNUM", "ENDNUM", "HP", "EFF"};

// One sheet as a worker thread reads it: its cells (DIAMETER, PITCH) or its numbers, or
// the error that reading it ended with.
struct SheetReading {
    std::vector<Cell> cells;
    NumberArray numbers;
    std::exception_ptr error;
};

SheetReading read_sheet(const Workbook& book, const std::string& sheet, bool as_numbers) {
    SheetReading out;
    try {
        if (as_numbers) {
            if (std::optional<std::vector<double>> xs = book.column_a_numbers(sheet)) {
                // Numbers and empty cells only: whole as to_numbers counts it.
                out.numbers.values = std::move(*xs);
                out.numbers.whole =
                    std::all_of(out.numbers.values.begin(), out.numbers.values.end(), is_whole);
            } else {
                out.numbers = to_numbers(book.column_a(sheet), book, sheet);
            }
        } else {
            out.cells = book.column_a(sheet);
        }
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

// The sheets are read all at once on worker threads, each in its own worker, and taken up
// here one after another in sheet_order: the tables, the moment after_first_sheet runs and
// the first error met are those of reading the sheets one by one, whatever the order in
// which the workers finish. A sheet that is missing is named together with every other
// missing one, where reading one by one would first have missed it.
class SheetReaders {
  public:
    explicit SheetReaders(const Workbook& book) : book_(book) {
        for (std::size_t k = 0; k < sheet_order.size(); ++k) {
            const std::string sheet = sheet_order[k];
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

    SheetReading take(std::size_t k) {
        if (!readings_[k].valid()) {
            fail_missing();
        }
        SheetReading out = readings_[k].get();
        if (out.error) {
            std::rethrow_exception(out.error);
        }
        return out;
    }

  private:
    [[noreturn]] void fail_missing() const {
        if (missing_.size() == 1) {
            throw CatalogueError(book_.display_name() + ": no sheet named \"" + missing_.front() +
                                 "\"");
        }
        std::string list;
        for (std::size_t k = 0; k < missing_.size(); ++k) {
            list += k == 0 ? "" : k + 1 == missing_.size() ? " and " : ", ";
            list += "\"" + missing_[k] + "\"";
        }
        throw CatalogueError(book_.display_name() + ": no sheets named " + list);
    }

    const Workbook& book_;
    std::vector<std::string> missing_;
    // Destroyed before the workbook goes: each future waits for its worker.
    std::array<std::future<SheetReading>, sheet_order.size()> readings_;
};

// The file's name leads every message about the names, as it leads the reader's own.
[[noreturn]] void fail_names(const PropTables& tables, const std::string& what) {
    throw CatalogueError(tables.source.empty() ? what : tables.source + ": " + what);
}

}  // namespace

PropTables read_prop_tables(const Workbook& book, const std::function<void()>& after_first_sheet) {
    SheetReaders sheets(book);
    PropTables t;
    t.source = book.display_name();
    t.DIAMETER = sheets.take(0).cells;
    if (after_first_sheet) {
        after_first_sheet();
    }
    const std::size_t propellers = t.DIAMETER.size();
    if (propellers == 0) {
        throw CatalogueError(book.display_name() +
                             ": no propellers (sheet \"DIAMETER\" has no value below its header)");
    }

    t.PITCH = sheets.take(1).cells;
    check_propeller_rows(book, "PITCH", t.PITCH.size(), propellers);
    t.V = sheets.take(2).numbers;
    t.RPM = sheets.take(3).numbers;
    t.STARTNUM = sheets.take(4).numbers;
    check_propeller_rows(book, "STARTNUM", t.STARTNUM.size(), propellers);
    for (std::size_t k = 0; k < t.STARTNUM.size(); ++k) {
        const double first = t.STARTNUM.values[k];
        if (std::isfinite(first) && first < 1) {
            throw CatalogueError(book.display_name() + ": " + sheet_row("STARTNUM", k) + ": " +
                                 whole_text(first) + " is below 1; point rows are counted from 1");
        }
    }
    t.ENDNUM = sheets.take(5).numbers;
    check_propeller_rows(book, "ENDNUM", t.ENDNUM.size(), propellers);
    t.HP = sheets.take(6).numbers;
    t.EFF = sheets.take(7).numbers;
    return t;
}

PropTables read_prop_tables(const std::string& path,
                            const std::function<void()>& after_first_sheet) {
    const Workbook book(path);
    return read_prop_tables(book, after_first_sheet);
}

std::vector<std::string> prop_names(const PropTables& tables) {
    const auto& diameters = tables.DIAMETER;
    const auto& pitches = tables.PITCH;
    if (diameters.size() != pitches.size()) {
        fail_names(tables, "sheet \"DIAMETER\" has " + std::to_string(diameters.size()) +
                               " propeller rows but \"PITCH\" has " +
                               std::to_string(pitches.size()));
    }

    // How the diameters read as text depends on the whole column: whole numbers as digits
    // (10), numbers with any fraction among them all with a point (10.0, 10.5), and a column
    // holding any text as each cell's own form.
    bool any_text = false;
    bool all_whole = true;
    for (std::size_t k = 0; k < diameters.size(); ++k) {
        const Cell& d = diameters[k];
        if (d.kind == Cell::Kind::Empty) {
            fail_names(tables,
                       sheet_row("DIAMETER", k) + ": empty cell; every propeller needs a diameter");
        }
        if (d.kind == Cell::Kind::Text) {
            any_text = true;
        } else if (!is_whole(d.number)) {
            all_whole = false;
        }
    }

    std::vector<std::string> names;
    names.reserve(diameters.size());
    for (std::size_t k = 0; k < diameters.size(); ++k) {
        const Cell& d = diameters[k];
        const Cell& p = pitches[k];
        if (p.kind == Cell::Kind::Empty) {
            fail_names(tables,
                       sheet_row("PITCH", k) + ": empty cell; every propeller needs a pitch text");
        }
        if (p.kind != Cell::Kind::Text) {
            fail_names(tables, sheet_row("PITCH", k) + ": a " +
                                   (p.kind == Cell::Kind::Boolean ? "boolean" : "number") +
                                   " where a text is expected (store the pitch as text)");
        }
        std::string name;
        if (d.kind == Cell::Kind::Text) {
            name = d.text;
        } else if (any_text) {
            name = is_whole(d.number) ? whole_text(d.number) : double_text(d.number);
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
