/*
 * Writes an answer table as csv to a stream the caller supplies. A header line of column keys
 * comes first, then the rows, each fetched from the table into one reused cell vector and built up
 * as a line before it is sent. Header and rows apply the same in_csv test, which keeps them
 * aligned.
 */
#include "core/selection/answer_csv.h"

#include <algorithm>
#include <string>

#include "core/catalogue/importers/csv.h"
#include "core/name_text.h"
#include "core/number_text.h"

namespace quorrin::selection {

namespace {

std::string csv_text(const Column& column, const TableCell& cell) {
    switch (column.kind) {
        case Kind::text:
            // Control characters are replaced first, so csv_field works on the text as it will
            // appear and a line break in a name is already gone.
            return csv_field(printable_name(cell.text));
        case Kind::whole:
            return whole_text(cell.number);
        case Kind::number:
            return cell.empty ? "" : double_text(cell.number);
        case Kind::flag:
            return cell.empty ? "" : cell.flag ? "yes" : "no";
        case Kind::list:
            return cell.list ? csv_field(printable_name(joined_list(*cell.list))) : "";
    }
    return {};
}

}  // namespace

std::string joined_list(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ";") + item;
    }
    return text;
}

void write_answer_csv(std::ostream& out, const AnswerTable& table, std::size_t rows) {
    const std::vector<Column>& columns = table.columns();
    bool first = true;
    for (const Column& column : columns) {
        if ((column.outputs & in_csv) != 0) {
            out << (first ? "" : ",") << column.key;
            first = false;
        }
    }
    out << '\n';
    std::vector<TableCell> cells;
    std::string line;
    for (std::size_t i = 0; i < std::min(rows, table.rows()); ++i) {
        table.cells(i, cells);
        line.clear();
        first = true;
        // cells has one entry per column, those not in csv included, so c indexes both vectors.
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if ((columns[c].outputs & in_csv) != 0) {
                line += first ? "" : ",";
                line += csv_text(columns[c], cells[c]);
                first = false;
            }
        }
        line += '\n';
        out << line;
    }
}

}  // namespace quorrin::selection
