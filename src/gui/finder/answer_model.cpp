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
    for (const auto& [symbol, spoken] : words) {
        if (symbol == unit) {
            return QString::fromUtf8(spoken);
        }
    }
    return {};
}

}  // namespace

AnswerModel::AnswerModel(QObject* parent) : QAbstractTableModel(parent) {}

void AnswerModel::set_answer(std::shared_ptr<const selection::Answer> answer) {
    beginResetModel();
    answer_ = std::move(answer);
    table_.reset();
    columns_.clear();
    cells_.clear();
    if (answer_) {
        table_ = std::make_unique<selection::AnswerTable>(*answer_);
        for (std::size_t c = 0; c < table_->columns().size(); ++c) {
            if ((table_->columns()[c].outputs & selection::in_csv) != 0) {
                columns_.push_back(c);
            }
        }
        const std::size_t rows = std::min(most_rows, table_->rows());
        cells_.resize(rows);
        for (std::size_t i = 0; i < rows; ++i) {
            table_->cells(i, cells_[i]);
        }
    }
    endResetModel();
}

std::size_t AnswerModel::propeller(int row) const {
    return answer_->row(static_cast<std::size_t>(row)).propeller;
}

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
        const QString unit = spoken_unit(column.unit);
        return unit.isEmpty() || unit.compare(text, Qt::CaseInsensitive) == 0
                   ? text
                   : text + QStringLiteral(", ") + unit;
    }
    if (!column.unit.empty()) {
        text += QStringLiteral(" (") + QString::fromStdString(column.unit) + QStringLiteral(")");
    }
    return text;
}

}  // namespace quorrin
