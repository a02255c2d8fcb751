#include "core/catalogue/importers/apc_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/catalogue/cell_text.h"
#include "core/catalogue/importers/text_lines.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/quoted_field.h"
#include "core/units.h"

namespace quorrin::apc {

namespace {

[[noreturn]] void fail(const std::string& file, std::size_t line, const std::string& what) {
    throw CatalogueError(line_location(file, line) + ": " + what);
}

// The size word of line 1: its first word, "10.5x4.5" or "10x7E".
std::string_view size_word(std::string_view line) {
    // A UTF-8 byte order mark would otherwise be part of the first word and hide the digit that
    // size_of looks for.
    if (line.starts_with("\xEF\xBB\xBF")) {
        line.remove_prefix(3);
    }
    const std::vector<std::string_view> w = words(line);
    return w.empty() ? std::string_view() : w[0];
}

std::optional<StandPropeller> size_of(std::string_view line) {
    const std::string_view word = size_word(line);
    // A size starts with a digit, so ordinary words are turned away before the propeller parser
    // sees them.
    if (word.empty() || word.front() < '0' || word.front() > '9') {
        return std::nullopt;
    }
    return parse_stand_propeller(std::string(word));
}

// The RPM text of a "PROP RPM = 1000" line, or nothing for another line.
std::optional<std::string_view> block_rpm_text(std::string_view line) {
    // An RPM line with missing or extra words gives an empty text, not nullopt. "PROP RPM = 1000
    // x" has five words, so it still counts as a block line and parse_table can complain about its
    // RPM instead of passing over it. The second form takes "PROP RPM=1000", where substr(4)
    // leaves "1000".
    const std::vector<std::string_view> w = words(line);
    if (w.size() >= 3 && w[0] == "PROP" && w[1] == "RPM" && w[2] == "=") {
        return w.size() == 4 ? w[3] : std::string_view();
    }
    if (w.size() >= 2 && w[0] == "PROP" && w[1].starts_with("RPM=")) {
        return w.size() == 2 ? w[1].substr(4) : std::string_view();
    }
    return std::nullopt;
}

// Where the columns used lie in a block's rows, from its two header lines.
struct Columns {
    // Zero-based word positions. For the layout shown in apc_table.h they come out as count 15, v
    // 0, j 1, pe 2, w 8 and thrust 10.
    std::size_t count = 0;
    std::size_t v = 0;                  // (mph)
    std::size_t j = 0;                  // J
    std::size_t pe = 0;                 // Pe
    std::size_t w = 0;                  // PWR (W)
    std::optional<std::size_t> thrust;  // Thrust (N)
};

std::optional<std::size_t> index_of(const std::vector<std::string_view>& w, std::string_view name) {
    const auto it = std::find(w.begin(), w.end(), name);
    if (it == w.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - w.begin());
}

}  // namespace

bool looks_like_table(const std::string& text) {
    bool sized = false;
    bool block = false;
    for_each_line(text, [&](std::string_view line, std::size_t n) {
        if (n == 1) {
            sized = size_of(line).has_value();
            return sized;
        }
        block = block_rpm_text(line).has_value();
        return !block;
    });
    return sized && block;
}

Table parse_table(const std::string& text, const std::string& file, SheetRoom* room) {
    // Names what the next line that is neither blank nor an RPM line must be. A block runs Names,
    // Units, Rows, and the next RPM line leads back to Names.
    enum class Expect { Block, Names, Units, Rows };
    Table table;
    Expect expect = Expect::Block;
    double rpm = 0;
    std::vector<std::string_view> names;
    Columns columns;
    for_each_line(text, [&](std::string_view line, std::size_t n) {
        if (n == 1) {
            const std::optional<StandPropeller> size = size_of(line);
            if (!size) {
                fail(file, n, "no propeller size (such as 10.5x4.5) at the start of line 1");
            }
            // The word becomes the propeller's name: a catalogue text of a name's length.
            const std::string_view word = size_word(line);
            if (const std::string problem = cell_text_problem(word, max_name_characters);
                !problem.empty()) {
                fail(file, n, "the size word " + problem);
            }
            // The pitch is held as text, so it is converted here to be checked against the same
            // limit as the diameter.
            const std::optional<double> pitch = table_number(size->pitch);
            if (size->diameter > max_table_value || !pitch || *pitch > max_table_value) {
                fail(file, n,
                     "the size word " + quoted_field(word) +
                         " gives a size beyond any measured value (at most " +
                         whole_text(max_table_value) + " in size)");
            }
            table.propeller = *size;
            return true;
        }
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) {
            return true;
        }
        // Tested before the state, so a new block may start after any line, even straight after
        // another RPM line.
        if (const std::optional<std::string_view> rpm_text = block_rpm_text(line)) {
            const std::optional<double> value = table_number(*rpm_text);
            // Written as a negated comparison so that a NaN would be refused too.
            if (!value || !(*value > 0)) {
                fail(file, n,
                     "the block's RPM " + quoted_field(*rpm_text) + " is not a number above 0");
            }
            rpm = measured_value(*rpm_text, "", "the block's RPM", file, n);
            ++table.blocks;
            expect = Expect::Names;
            return true;
        }
        switch (expect) {
            case Expect::Block:
                return true;  // the header text before the first block
            case Expect::Names:
                if (w.front() != "V" || !index_of(w, "J") || !index_of(w, "Pe")) {
                    fail(file, n,
                         "a column header \"V J Pe Ct Cp PWR ...\" is due after the "
                         "PROP RPM line");
                }
                names = w;
                expect = Expect::Units;
                return true;
            case Expect::Units: {
                // Power and thrust are found by unit because their names occur twice in the
                // header: looking up "PWR" by name would give the horsepower column at 5, while
                // "(W)" gives 8.
                const std::optional<std::size_t> mph = index_of(w, "(mph)");
                const std::optional<std::size_t> watts = index_of(w, "(W)");
                if (w.size() != names.size() || !mph || !watts) {
                    fail(file, n,
                         "the units line \"(mph) (Adv_Ratio) - - - (Hp) ... (W) ...\" "
                         "with a unit for every column is due below the column header");
                }
                // The J and Pe lookups can be dereferenced because the Names state refused any
                // header without them. The (N) column may be absent, and then no row of the block
                // gives a static point.
                columns = Columns{
                    w.size(),          *mph, *index_of(names, "J"), *index_of(names, "Pe"), *watts,
                    index_of(w, "(N)")};
                expect = Expect::Rows;
                return true;
            }
            case Expect::Rows:
                break;
        }
        ++table.rows;
        // Goes by the number of fields alone and has to precede the length check, which would
        // reject the row.
        if (w.size() == 2) {
            ++table.cut_short;  // V and J only, as a block's last row may be
            return true;
        }
        if (w.size() != columns.count) {
            fail(file, n,
                 std::to_string(w.size()) + " columns where the header has " +
                     std::to_string(columns.count));
        }
        auto value = [&](std::size_t at, const char* column) {
            return measured_value(w[at], "column ", column, file, n);
        };
        const double v = value(columns.v, "V");
        // The value is discarded; the call is made so that a damaged J field still stops the
        // import.
        value(columns.j, "J");
        // A row at V = 0 whose thrust or power is not above 0 falls through to the static_rows
        // count below, as does one in a block without an (N) column.
        if (v == 0 && columns.thrust) {
            const double thrust = value(*columns.thrust, "Thrust (N)");
            const double watts = value(columns.w, "PWR (W)");
            if (thrust > 0 && watts > 0) {
                if (room != nullptr) {
                    room->take_static_point(file, n);
                }
                table.static_points.push_back(StaticPoint{rpm, thrust, watts});
                return true;
            }
        }
        if (!(v > 0)) {
            ++table.static_rows;
            return true;
        }
        const double pe = value(columns.pe, "Pe");
        const double watts = value(columns.w, "PWR (W)");
        if (!(pe > 0)) {
            ++table.no_efficiency;
            return true;
        }
        if (!(watts > 0)) {
            ++table.no_power;
            return true;
        }
        // Room is taken only once the row has passed every test, so dropped rows cost nothing.
        // Callers without a limit pass no room.
        if (room != nullptr) {
            room->take_point(file, n);
        }
        // The order is speed, RPM, horsepower, efficiency. At 745.7 W per horsepower, a row of
        // 149.14 W is stored as 0.2.
        table.points.push_back(StandPoint{v, rpm, watts / watts_per_horsepower, pe});
        return true;
    });
    // A text that looks_like_table accepted has a block line and does not end here; this serves
    // callers that parse without asking first.
    if (table.blocks == 0) {
        fail(file, 1, "no \"PROP RPM =\" line: not a performance table");
    }
    return table;
}

}  // namespace quorrin::apc
