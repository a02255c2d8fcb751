#pragma once

// The Finder: the whole catalogue ranked at the user's design point, with their motor and
// battery, as they type. Every edit of a field makes the fields' texts into one query
// (gui/state/finder_inputs.h), answers it with the core's answer() (the call rank makes)
// and shows the first rows of the answer's one column table, with the design plot of the
// best rows beside it, or of the rows selected in the table. A field that does not read leaves the
// last table and is marked with its reason.

#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/performance/motor.h"
#include "core/selection/answer.h"
#include "core/selection/catalogue.h"
#include "gui/state/finder_inputs.h"

class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace quorrin {

class AnswerModel;
class ResultAnnouncer;

class FinderWindow : public QWidget {
    Q_OBJECT
  public:
    // Ranks the catalogue of the tables (read from book, whose SOURCE texts it reads too);
    // choose is called with a propeller's catalogue index when the user picks a row.
    FinderWindow(const PropTables& tables, std::filesystem::path book,
                 std::function<void(std::size_t)> choose, QWidget* parent = nullptr);
    ~FinderWindow() override;

    // Fills the design point's fields (the main window's texts) and recomputes.
    void set_design_point(const QString& thrust, const QString& velocity, const QString& density);

    // Reads the motor list at path: its motors replace the motor fields until cleared; a
    // list that cannot be read is named in the window and the last table stays.
    void load_motor_list(const QString& path);
    void clear_motor_list();

    // Writes every row of the answer as rank --format csv prints them; false with the
    // reason in the window's message line when it cannot.
    bool save_table(const QString& path);

    QLineEdit* field(FinderField f) const { return fields_[static_cast<std::size_t>(f)]; }
    QComboBox* air_choice() const { return air_; }
    QTableView* table() const { return view_; }
    const AnswerModel* model() const { return model_; }
    const selection::Answer* answer() const { return answer_.get(); }
    QLabel* message() const { return message_; }
    QLabel* plot_note() const { return plot_note_; }
    // The motors of the list read last (empty for the motor fields).
    const std::vector<Motor>& motor_list() const { return motor_list_; }
    QCustomPlot* plot() const { return plot_; }
    // The catalogue indices of the propellers the plot draws, in its order.
    const std::vector<std::size_t>& plotted() const { return plotted_; }

  signals:
    // After each new answer is shown, with the sentence announced.
    void recomputed(const QString& announcement);

  public slots:
    void recompute();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void choose_row(int proxy_row);
    void show_plot();
    // The distinct propellers of the selected rows, in the table's order (empty when
    // nothing is selected).
    std::vector<std::size_t> selected_propellers() const;
    // A row's propeller and motor, which find the same row in the next answer.
    using RowKey = std::pair<std::size_t, std::string>;
    RowKey row_key(int source_row) const;
    std::vector<RowKey> selected_keys() const;
    void reselect(const std::vector<RowKey>& keys);
    void mark(const std::vector<FieldProblem>& problems);

    QString catalogue_problem_;  // why the book's further sheets were not read, if so
    selection::Catalogue catalogue_;
    std::filesystem::path book_;
    std::function<void(std::size_t)> choose_;
    std::array<QLineEdit*, finder_field_count> fields_{};
    std::array<QString, finder_field_count> tooltips_;
    QComboBox* air_ = nullptr;
    QLabel* motor_list_name_ = nullptr;
    std::vector<Motor> motor_list_;
    std::filesystem::path motor_list_path_;
    QLabel* summary_ = nullptr;
    QLabel* more_ = nullptr;
    QLabel* message_ = nullptr;
    QTableView* view_ = nullptr;
    AnswerModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QLabel* plot_note_ = nullptr;
    QCustomPlot* plot_ = nullptr;
    std::vector<std::size_t> plotted_;
    bool reselecting_ = false;  // the selection is being restored: the plot follows once
    ResultAnnouncer* announcer_ = nullptr;
    std::shared_ptr<const selection::Answer> answer_;
    QString last_problem_;
};

}  // namespace quorrin
