/*
 * Presents an answer as rows and columns for Qt views. set_answer builds a new column table and
 * cell copies in local variables, then swaps them in, either under a model reset or by signalling
 * just the blocks of cells that differ. The stored rows keep the table's full set of columns,
 * while columns_ lists the shown ones, so a view's column number has to pass through columns_
 * before it can index a row or the table. data and headerData work from this stored state and
 * compute their texts on each request.
 */
#include "gui/finder/answer_model.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/number_text.h"

namespace quorrin {

using selection::Column;
using selection::Kind;
using selection::TableCell;

namespace {

// A null list gives an empty text, like a list without items. Numbers are rounded here, for
// display; the stored cell keeps its full value.
QString cell_text(const Column& column, const TableCell& cell) {
    switch (column.kind) {
        case Kind::text:
            return QString::fromStdString(cell.text);
        case Kind::whole:
            return QString::fromStdString(whole_text(cell.number));
        case Kind::number:
            return cell.empty ? QString()
                              : QString::fromStdString(double_text(round3(cell.number)));
        case Kind::flag:
            return cell.empty  ? QString()
                   : cell.flag ? QStringLiteral("yes")
                               : QStringLiteral("no");
        case Kind::list: {
            QStringList items;
            if (cell.list) {
                for (const std::string& item : *cell.list) {
                    items << QString::fromStdString(item);
                }
            }
            return items.join(QStringLiteral("; "));
        }
    }
    return {};
}

// A column's unit in words, for screen readers; empty for one it does not know.
QString spoken_unit(const std::string& unit) {
    static const std::vector<std::pair<std::string, const char*>> words{
        {"%", "percent"},
        {"RPM", "RPM"},
        {"W", "watts"},
        {"N·m", "newton metres"},
        {"N", "newtons"},
        {"A", "amperes"},
        {"V", "volts"},
        {"×", "times"},
        {"g/W", "grams per watt"},
        {"m/s", "metres per second"},
        {"min", "minutes"},
        {"s", "seconds"},
        {"Wh", "watt hours"},
    };
    // The whole symbol must match, case included, so "W" does not match "Wh". For a unit missing
    // from the list headerData speaks the column's name alone.
    for (const auto& [symbol, spoken] : words) {
        if (symbol == unit) {
            return QString::fromUtf8(spoken);
        }
    }
    return {};
}

// Whether two tables show the same columns: keys, units and kinds (so the same headers
// and alignments).
bool same_columns(const selection::AnswerTable& a, const std::vector<std::size_t>& a_columns,
                  const selection::AnswerTable& b, const std::vector<std::size_t>& b_columns) {
    if (a_columns.size() != b_columns.size()) {
        return false;
    }
    // Columns are compared by position, so the same columns in another order count as different
    // and lead to a reset.
    for (std::size_t c = 0; c < a_columns.size(); ++c) {
        const Column& x = a.columns()[a_columns[c]];
        const Column& y = b.columns()[b_columns[c]];
        if (x.key != y.key || x.unit != y.unit || x.kind != y.kind) {
            return false;
        }
    }
    return true;
}

// NaN counts as equal to NaN here; with plain == a cell holding NaN would be reported as changed
// on every update. Lists are equal if they are the same object, both null, or have equal contents.
bool same_cell(const TableCell& a, const TableCell& b) {
    const bool same_number = (std::isnan(a.number) && std::isnan(b.number)) || a.number == b.number;
    const bool same_list =
        a.list == b.list || (a.list != nullptr && b.list != nullptr && *a.list == *b.list);
    return same_number && same_list && a.flag == b.flag && a.empty == b.empty && a.text == b.text;
}

// A block of cells, rows and columns inclusive.
struct CellBlock {
    int first_row = 0;
    int first_column = 0;
    int last_row = 0;
    int last_column = 0;
};

// The cells that differ between two tables of the same rows and columns, as few blocks:
// each run of neighbouring columns with a changed cell, from the first to the last row
// where one of them changed.
std::vector<CellBlock> changed_blocks(const std::vector<std::vector<TableCell>>& before,
                                      const std::vector<std::vector<TableCell>>& after,
                                      const std::vector<std::size_t>& columns) {
    // Both tables must have the same number of rows, which set_answer checks before it calls this.
    std::vector<CellBlock> blocks;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        int first = -1;
        int last = -1;
        for (std::size_t r = 0; r < after.size(); ++r) {
            if (!same_cell(before[r][columns[c]], after[r][columns[c]])) {
                first = first < 0 ? static_cast<int>(r) : first;
                last = static_cast<int>(r);
            }
        }
        if (first < 0) {
            continue;
        }
        // A block records c, the position among the shown columns, because index() expects that
        // and not the table's own column number columns[c].
        const int column = static_cast<int>(c);
        // Changes in rows 2 to 5 of column 1 and in row 7 of column 2 merge into one block, rows 2
        // to 7 of columns 1 to 2. It may cover unchanged cells, which costs some repainting but
        // saves signals. A change in column 4 then starts a new block, since column 3 lies
        // between.
        if (!blocks.empty() && blocks.back().last_column == column - 1) {
            CellBlock& b = blocks.back();
            b.last_column = column;
            b.first_row = std::min(b.first_row, first);
            b.last_row = std::max(b.last_row, last);
        } else {
            blocks.push_back({first, column, last, column});
        }
    }
    return blocks;
}

}  // namespace

AnswerModel::AnswerModel(QObject* parent) : QAbstractTableModel(parent) {}

// A null answer empties the model: table, columns and cells stay unset, and the views are told by
// a reset.
void AnswerModel::set_answer(std::shared_ptr<const selection::Answer> answer, Update update) {
    std::unique_ptr<selection::AnswerTable> table;
    std::vector<std::size_t> columns;
    std::vector<std::vector<TableCell>> cells;
    if (answer) {
        table = std::make_unique<selection::AnswerTable>(*answer);
        for (std::size_t c = 0; c < table->columns().size(); ++c) {
            if ((table->columns()[c].outputs & selection::in_csv) != 0) {
                columns.push_back(c);
            }
        }
        // An answer of 350 rows is cut to the first 200; one of 12 rows is copied whole.
        const std::size_t rows = std::min(most_rows, table->rows());
        cells.resize(rows);
        for (std::size_t i = 0; i < rows; ++i) {
            table->cells(i, cells[i]);
        }
    }
    // The in-place request is honoured only if a table is already shown and the new one has as
    // many copied rows and the same columns. Otherwise the views are reset, since dataChanged
    // cannot announce a change of shape or of headers.
    const bool in_place = update == Update::in_place && table_ && table &&
                          cells.size() == cells_.size() &&
                          same_columns(*table_, columns_, *table, columns);
    if (!in_place) {
        beginResetModel();
        answer_ = std::move(answer);
        table_ = std::move(table);
        columns_ = std::move(columns);
        cells_ = std::move(cells);
        endResetModel();
        return;
    }
    // The comparison needs the old cells, so it runs before they are replaced. The signals come
    // after all four members are replaced, because a connected view or proxy may call data() from
    // within the signal.
    const std::vector<CellBlock> blocks = changed_blocks(cells_, cells, columns_);
    answer_ = std::move(answer);
    table_ = std::move(table);
    columns_ = std::move(columns);
    cells_ = std::move(cells);
    for (const CellBlock& b : blocks) {
        emit dataChanged(index(b.first_row, b.first_column), index(b.last_row, b.last_column));
    }
}

// The row is this model's own, so a caller behind a sorting proxy must map it to the source first.
// An answer must be set and the row must exist.
std::size_t AnswerModel::propeller(int row) const {
    return answer_->row(static_cast<std::size_t>(row)).propeller;
}

// Cells have no children, so a valid parent has no rows; the same holds for columns.
int AnswerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int AnswerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant AnswerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const Column& column = table_->columns()[columns_[static_cast<std::size_t>(index.column())]];
    const TableCell& cell = cells_[static_cast<std::size_t>(index.row())]
                                  [columns_[static_cast<std::size_t>(index.column())]];
    const bool numeric = column.kind == Kind::number || column.kind == Kind::whole;
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return cell_text(column, cell);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(numeric ? Qt::AlignRight | Qt::AlignVCenter
                                               : Qt::AlignLeft | Qt::AlignVCenter);
        case sort_role:
            // NaN compares false with every number and would upset a proxy's ordering, so it is
            // sent to minus infinity together with empty cells; both come first in ascending
            // order. Other cells sort by their unrounded value, so 0.1231 comes before 0.1234
            // although both read 0.123.
            if (numeric) {
                return cell.empty || std::isnan(cell.number)
                           ? -std::numeric_limits<double>::infinity()
                           : cell.number;
            }
            return cell_text(column, cell);
        default:
            return {};
    }
}

QVariant AnswerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) {
        return {};
    }
    // Row headers count from 1 and need no table, so they are answered before the check below.
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    if (!table_ || section < 0 || section >= columnCount()) {
        return {};
    }
    const Column& column = table_->columns()[columns_[static_cast<std::size_t>(section)]];
    QString text = QString::fromStdString(column.key);
    if (role == Qt::AccessibleTextRole) {
        // In words: "advance ratio", "efficiency, percent".
        text.replace(QLatin1Char('_'), QLatin1Char(' '));
        // A unit that only repeats the name is left out: key "rpm" with unit "RPM" is spoken as
        // "rpm", not "rpm, RPM".
        const QString unit = spoken_unit(column.unit);
        return unit.isEmpty() || unit.compare(text, Qt::CaseInsensitive) == 0
                   ? text
                   : text + QStringLiteral(", ") + unit;
    }
    // Display and tooltip keep the key's underscores and add the symbol: key "thrust" with unit
    // "N" reads "thrust (N)".
    if (!column.unit.empty()) {
        text += QStringLiteral(" (") + QString::fromStdString(column.unit) + QStringLiteral(")");
    }
    return text;
}

}  // namespace quorrin
