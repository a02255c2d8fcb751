#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/selection/answer.h"

namespace quorrin::selection {

// What a column holds, so that each output writes it its way: a text as it is, a number
// (a csv shortest round-trip text, a table's three decimals, a JSON number), a whole
// number, a yes/no flag, or a list of texts (';'-separated in csv, an array in JSON).
enum class Kind { text, number, whole, flag, list };

// Which outputs show a column (a bit set).
enum Output : unsigned {
    in_csv = 1u << 0,    // a csv column, and so a column of the window's table
    in_json = 1u << 1,   // a key of each JSON row
    in_table = 1u << 2,  // a column of the text table
    in_note = 1u << 3,   // the text table's note at the end of the line, when not empty
};

// One column of an answer.
struct Column {
    std::string key;      // csv header and JSON key: "efficiency_2"
    std::string heading;  // the text table's heading: "J" for advance_ratio
    std::string unit;     // for a window's header: "%", "RPM", "W"; empty for none
    Kind kind = Kind::text;
    unsigned outputs = in_csv | in_json | in_table;
    bool json_omit_empty = false;  // JSON leaves an empty cell out (else writes null)
    bool json_values = false;      // JSON also writes the unrounded number under "values"
    std::string note;              // in_note: the note's lead ("none: ")

    // A mission's per-phase column: its phase (0-based) and its key within the phase's JSON
    // object ("rpm" for rpm_2); phase -1 for every other column.
    int phase = -1;
    std::string phase_key;

    // Internal: what the cell is made from.
    std::uint16_t what = 0;
    std::uint16_t point = 0;
};

// One cell of a row. A text cell may carry a number too (the closest order's efficiency is
// the window's text "78.612" and the number 78.6123...).
struct TableCell {
    std::string text;
    double number = std::numeric_limits<double>::quiet_NaN();
    bool flag = false;
    bool empty = false;                              // no value (a number or flag: none)
    const std::vector<std::string>* list = nullptr;  // Kind::list
};

// The one description of an answer as a table: its columns for the query's mode, and the
// cells of each row. Every output of a ranking (csv, JSON, the text table, a window's
// table model) is made from this, so a column is defined here once.
class AnswerTable {
  public:
    explicit AnswerTable(const Answer& answer);

    const Answer& answer() const { return *answer_; }
    const std::vector<Column>& columns() const { return columns_; }
    // The rows in order (all of them unless the query asked for fewer).
    std::size_t rows() const { return answer_->ordered(); }

    // The cells of row i (0-based, best first), one per column; out's strings are reused.
    void cells(std::size_t i, std::vector<TableCell>& out) const;

  private:
    const Answer* answer_;
    std::vector<Column> columns_;
};

}  // namespace quorrin::selection
