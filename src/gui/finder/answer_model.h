#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "core/selection/answer.h"
#include "core/selection/answer_table.h"

namespace quorrin {

// The first rows of an answer as a table for a view: the columns of the answer's one
// column table that rank --format csv prints, with their units in the headers, the cells
// as the text table shows them (numbers to three decimals, flags as yes and no, status and
// warnings as words), and a sort role holding the number of a numeric cell.
class AnswerModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // The role a sorting proxy reads: a double for number cells (an empty one below every
    // number), the text for the others.
    static constexpr int sort_role = Qt::UserRole;
    // The most rows shown.
    static constexpr std::size_t most_rows = 200;

    // How set_answer tells its views: by a reset (the views start afresh: no selection, no
    // current cell, a sorting proxy sorts anew), or, where the new answer has the rows and
    // columns of the shown one, by a change of the cells that differ alone, so that a view
    // repaints only those.
    enum class Update { reset, in_place };

    explicit AnswerModel(QObject* parent = nullptr);

    // Shows the answer (which must outlive its use here; the model keeps it alive).
    void set_answer(std::shared_ptr<const selection::Answer> answer, Update update = Update::reset);
    const selection::Answer* answer() const { return answer_.get(); }
    // The catalogue index of the propeller of row r.
    std::size_t propeller(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::shared_ptr<const selection::Answer> answer_;
    std::unique_ptr<selection::AnswerTable> table_;
    std::vector<std::size_t> columns_;  // the csv columns' indices in the table
    std::vector<std::vector<selection::TableCell>> cells_;
};

}  // namespace quorrin
