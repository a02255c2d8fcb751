#include "gui/finder/finder_window.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "core/catalogue/importers/motor_list.h"
#include "core/errors.h"
#include "core/safe_write.h"
#include "core/selection/answer_csv.h"
#include "gui/finder/answer_model.h"
#include "gui/result_announcer.h"
#include "gui/widgets/quiet_line_edit.h"
#include "gui/widgets/spoken_units.h"
#include "plots/design_plot.h"
#include "plots/hover_plot.h"

namespace quorrin {

namespace {

// The design plot's height: its two areas with their axis labels.
constexpr int plot_height = 460;

constexpr const char* refused_style = "QLineEdit { border: 2px solid #d9534f; }";

std::u16string utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The catalogue as rank reads it: the tables with the book's SOURCE texts, static sheets and
// data check warnings. Where those sheets cannot be read (the main window opens such a
// book, rank does not) the tables alone, and the reason in problem.
selection::Catalogue catalogue_for(const PropTables& tables, const std::filesystem::path& book,
                                   QString& problem) {
    try {
        return selection::catalogue_from_book(tables, book.string());
    } catch (const std::exception& error) {
        problem = QStringLiteral("The catalogue's source and static sheets were not read: ") +
                  QString::fromStdString(error.what());
        return selection::catalogue_of(tables, book.string());
    }
}

struct Group {
    const char* title;
    std::vector<FinderField> fields;
};

}  // namespace

FinderWindow::FinderWindow(const PropTables& tables, std::filesystem::path book,
                           std::function<void(std::size_t)> choose, QWidget* parent)
    : QWidget(parent, Qt::Window),
      catalogue_(catalogue_for(tables, book, catalogue_problem_)),
      book_(std::move(book)),
      choose_(std::move(choose)) {
    setWindowTitle(QStringLiteral("Quorrin Finder"));
    setAccessibleName(QStringLiteral("Quorrin Finder"));
    build();
    message_->setText(catalogue_problem_);
}

FinderWindow::~FinderWindow() = default;

void FinderWindow::build() {
    auto* outer = new QHBoxLayout(this);

    // The inputs, in a column that scrolls on a small screen.
    auto* form_holder = new QWidget;
    auto* form_column = new QVBoxLayout(form_holder);
    const std::vector<Group> groups{
        {"Design point",
         {FinderField::thrust, FinderField::velocity, FinderField::density, FinderField::altitude,
          FinderField::temperature, FinderField::rotors, FinderField::mass}},
        {"Propellers",
         {FinderField::diameter_min, FinderField::diameter_max, FinderField::pitch_min,
          FinderField::pitch_max, FinderField::name}},
        {"Motor", {FinderField::kv, FinderField::rm, FinderField::i0, FinderField::imax}},
        {"Battery and controller",
         {FinderField::cells, FinderField::capacity, FinderField::cell_resistance,
          FinderField::esc_efficiency}},
        {"Limits", {FinderField::max_extrapolation, FinderField::max_tip_mach}},
    };
    for (const Group& group : groups) {
        auto* box = new QGroupBox(QString::fromUtf8(group.title));
        auto* form = new QFormLayout(box);
        if (group.fields.front() == FinderField::thrust) {
            air_ = new QComboBox;
            air_->addItems({QStringLiteral("Density"), QStringLiteral("Altitude and temperature")});
            air_->setAccessibleName(QStringLiteral("Air given by"));
            auto* air_label = new QLabel(QStringLiteral("Air by"));
            air_label->setBuddy(air_);
            form->addRow(air_label, air_);
        }
        for (const FinderField f : group.fields) {
            const FinderFieldInfo& info = finder_field_info(f);
            const QString label = QString::fromUtf8(info.label);
            const QString unit = QString::fromUtf8(info.unit);
            // As the main window's fields: reached by Tab it selects its text without
            // telling screen readers about that selection, which the focus already reads
            // ("25 selected." once, not the value and "selected" before it as well).
            auto* edit = new QuietLineEdit(nullptr);
            edit->setObjectName(label);
            // Names and tooltips in words, which screen readers read as they are.
            const QString spoken_unit = QString::fromUtf8(info.spoken_unit);
            const QString spoken =
                spoken_unit.isEmpty() ? label : label + QStringLiteral(", ") + spoken_unit;
            edit->setAccessibleName(spoken);
            QString tip =
                spoken_unit.isEmpty() ? label : label + QStringLiteral(" in ") + spoken_unit;
            if (f == FinderField::velocity) {
                tip += QStringLiteral(". 0 asks for the hover");
            }
            if (info.optional) {
                tip += QStringLiteral(". Empty means not given");
            }
            tooltips_[static_cast<std::size_t>(f)] = tip;
            edit->setToolTip(tip);
            // Every change of the text, however made (typing, paste, drop, undo), recomputes.
            connect(edit, &QLineEdit::textChanged, this, &FinderWindow::recompute);
            // Alt and the first letter reaches the two fields typed most.
            const QString shortcut = f == FinderField::thrust || f == FinderField::velocity
                                         ? QStringLiteral("&")
                                         : QString();
            auto* text = new QLabel(shortcut + (unit.isEmpty() ? label
                                                               : label + QStringLiteral(" (") +
                                                                     unit + QStringLiteral(")")));
            text->setBuddy(edit);
            text->setAccessibleName(spoken);
            form->addRow(text, edit);
            fields_[static_cast<std::size_t>(f)] = edit;
        }
        if (group.fields.front() == FinderField::kv) {
            auto* choose_list = new QPushButton(QStringLiteral("&Motor list…"));
            choose_list->setAccessibleName(QStringLiteral("Choose a motor list file"));
            connect(choose_list, &QPushButton::clicked, this, [this] {
                const QString path = QFileDialog::getOpenFileName(
                    this, QStringLiteral("Motor list"), QString(),
                    QStringLiteral("Motor lists (*.csv);;All files (*)"));
                if (!path.isEmpty()) {
                    load_motor_list(path);
                }
            });
            auto* clear_list = new QPushButton(QStringLiteral("No list"));
            clear_list->setAccessibleName(QStringLiteral("Use the motor fields, not a list"));
            connect(clear_list, &QPushButton::clicked, this, &FinderWindow::clear_motor_list);
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(choose_list);
            buttons->addWidget(clear_list);
            form->addRow(buttons);
            motor_list_name_ = new QLabel(QStringLiteral("No motor list"));
            motor_list_name_->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                                      Qt::TextSelectableByMouse);
            form->addRow(motor_list_name_);
        }
        form_column->addWidget(box);
    }
    form_column->addStretch();
    connect(air_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool altitude = index == 1;
        field(FinderField::density)->setEnabled(!altitude);
        field(FinderField::altitude)->setEnabled(altitude);
        field(FinderField::temperature)->setEnabled(altitude);
        recompute();
    });
    field(FinderField::altitude)->setEnabled(false);
    field(FinderField::temperature)->setEnabled(false);
    auto* scroll = new QScrollArea;
    scroll->setWidget(form_holder);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumWidth(form_holder->sizeHint().width() + 24);
    outer->addWidget(scroll, 0);

    // The answer: a summary, the table, how many more rows, the plot; in a column that
    // scrolls where the screen is lower than the table and the plot need (a small screen,
    // a large display scaling), so that the window fits the screen whole.
    auto* answer_holder = new QWidget;
    auto* right = new QVBoxLayout(answer_holder);
    right->setContentsMargins(0, 0, 0, 0);
    summary_ = new QLabel;
    summary_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    right->addWidget(summary_);
    message_ = new QLabel;
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #d9534f;"));
    right->addWidget(message_);
    model_ = new AnswerModel(this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(AnswerModel::sort_role);
    view_ = new QTableView;
    view_->setModel(proxy_);
    view_->setAccessibleName(QStringLiteral("Ranked propellers"));
    view_->setSortingEnabled(true);
    view_->sortByColumn(-1, Qt::AscendingOrder);  // the answer's own order until asked
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows selected by mouse or keyboard (Shift and Control extend it) are what the plot
    // draws; with none selected it draws the best rows.
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->installEventFilter(this);
    connect(view_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { choose_row(index.row()); });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!reselecting_ && answer_) {
            show_plot();
        }
    });
    // Sorted by a header: a selection's plot follows the table's new order.
    connect(proxy_, &QSortFilterProxyModel::layoutChanged, this, [this] {
        if (!reselecting_ && answer_ && view_->selectionModel()->hasSelection()) {
            show_plot();
        }
    });
    right->addWidget(view_, 1);
    more_ = new QLabel;
    right->addWidget(more_);
    auto* save = new QPushButton(QStringLiteral("&Save table…"));
    save->setAccessibleName(QStringLiteral("Save the table as CSV"));
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save table"), QStringLiteral("ranking.csv"),
            QStringLiteral("CSV (*.csv);;All files (*)"));
        if (!path.isEmpty()) {
            save_table(path);
        }
    });
    auto* save_row = new QHBoxLayout;
    save_row->addStretch();
    save_row->addWidget(save);
    right->addLayout(save_row);
    // Said only when more rows are selected than the plot draws.
    plot_note_ = new QLabel;
    plot_note_->setWordWrap(true);
    plot_note_->hide();
    right->addWidget(plot_note_);
    // One figure, rebuilt in place for every answer: the layout stays as it is.
    plot_ = new QCustomPlot;
    // Nothing is drawn on the overlay layer; as a buffered layer it keeps a second
    // full-size paint buffer that every replot clears and every paint blends in. As a
    // logical layer it shares the one buffer of the others: the same picture.
    plot_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    plot_->setAccessibleName(QStringLiteral("Plot of the best rows"));
    plot_->setMinimumHeight(plot_height);
    right->addWidget(plot_, 0);
    auto* answer_scroll = new QScrollArea;
    answer_scroll->setWidget(answer_holder);
    answer_scroll->setWidgetResizable(true);
    answer_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(answer_scroll, 1);
    announcer_ = new ResultAnnouncer(this);

    for (const char* keys : {"Ctrl+W", "Escape"}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
    quit->setContext(Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, qApp, &QApplication::closeAllWindows);
    resize(1400, 960);
    // The first thing to type is the thrust.
    field(FinderField::thrust)->setFocus();
}

void FinderWindow::set_design_point(const QString& thrust, const QString& velocity,
                                    const QString& density) {
    const QSignalBlocker a(field(FinderField::thrust));
    const QSignalBlocker b(field(FinderField::velocity));
    const QSignalBlocker c(field(FinderField::density));
    field(FinderField::thrust)->setText(thrust);
    field(FinderField::velocity)->setText(velocity);
    field(FinderField::density)->setText(density);
    recompute();
}

void FinderWindow::mark(const std::vector<FieldProblem>& problems) {
    for (std::size_t f = 0; f < finder_field_count; ++f) {
        QLineEdit* edit = fields_[f];
        QString reason;
        for (const FieldProblem& p : problems) {
            if (static_cast<std::size_t>(p.field) == f) {
                reason = QString::fromStdString(p.reason);
                break;
            }
        }
        if (reason.isEmpty()) {
            if (!edit->styleSheet().isEmpty()) {
                edit->setStyleSheet(QString());
                edit->setToolTip(tooltips_[f]);
                edit->setAccessibleDescription(QString());
            }
        } else {
            edit->setStyleSheet(QString::fromLatin1(refused_style));
            edit->setToolTip(reason);
            edit->setAccessibleDescription(reason);
        }
    }
}

void FinderWindow::recompute() {
    FinderTexts texts;
    for (std::size_t f = 0; f < finder_field_count; ++f) {
        texts.text[f] = utf16(fields_[f]->text());
    }
    texts.altitude = air_->currentIndex() == 1;
    texts.motor_list = motor_list_;
    const FinderQuery asked = finder_query(texts, AnswerModel::most_rows);
    mark(asked.problems);
    if (!asked.ok()) {
        // The last table stays; the reason is told once.
        const QString problem = QString::fromStdString(asked.problems.front().reason);
        if (problem != last_problem_) {
            last_problem_ = problem;
            announcer_->announce(problem);
        }
        return;
    }
    last_problem_.clear();
    try {
        answer_ =
            std::make_shared<const selection::Answer>(selection::answer(catalogue_, asked.query));
    } catch (const std::length_error& error) {
        message_->setText(QString::fromStdString(error.what()));
        return;
    }
    if (motor_list_.empty() || !message_->text().startsWith(QStringLiteral("Motor list"))) {
        message_->setText(catalogue_problem_);
    }
    // The rows selected stay selected where the new answer shows them. Unsorted and with
    // nothing selected and no current cell (as a reset leaves the view) the cells that
    // changed are told alone, and the view repaints only those; otherwise the view is reset
    // (a sorted one sorted afresh) and the selection made again.
    const std::vector<RowKey> selected = selected_keys();
    const bool in_place = proxy_->sortColumn() < 0 && selected.empty() &&
                          !view_->selectionModel()->currentIndex().isValid();
    reselecting_ = true;
    model_->set_answer(answer_,
                       in_place ? AnswerModel::Update::in_place : AnswerModel::Update::reset);
    reselect(selected);
    reselecting_ = false;
    const std::string text = finder_announcement(*answer_);
    const QString sentence = QString::fromStdString(text);
    // Shown as written; told and named in words.
    const QString spoken = QString::fromStdString(spoken_sentence(text));
    summary_->setText(sentence);
    summary_->setAccessibleName(spoken);
    const std::size_t rows = answer_->size();
    const std::size_t shown = std::min(rows, AnswerModel::most_rows);
    more_->setText(rows > shown ? QStringLiteral("The first %1 rows. %2 more are not shown.")
                                      .arg(shown)
                                      .arg(QString::fromStdString(
                                          grouped_whole(static_cast<double>(rows - shown))))
                                : QString());
    show_plot();
    announcer_->announce(spoken);
    emit recomputed(sentence);
}

FinderWindow::RowKey FinderWindow::row_key(int source_row) const {
    // Of the answer the table shows (before a new one is shown, the last one).
    const selection::Answer& shown = *model_->answer();
    const auto i = static_cast<std::size_t>(source_row);
    const Motor* motor = shown.motor(i);
    return {shown.row(i).propeller, motor ? motor->name : std::string()};
}

std::vector<FinderWindow::RowKey> FinderWindow::selected_keys() const {
    std::vector<RowKey> keys;
    if (model_->answer() == nullptr) {
        return keys;
    }
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
        keys.push_back(row_key(proxy_->mapToSource(index).row()));
    }
    return keys;
}

void FinderWindow::reselect(const std::vector<RowKey>& keys) {
    QItemSelection rows;
    if (!keys.empty()) {
        for (int r = 0; r < model_->rowCount(); ++r) {
            if (std::find(keys.begin(), keys.end(), row_key(r)) != keys.end()) {
                const QModelIndex at = proxy_->mapFromSource(model_->index(r, 0));
                rows.select(at, at);
            }
        }
    }
    view_->selectionModel()->select(
        rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<std::size_t> FinderWindow::selected_propellers() const {
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::size_t> propellers;
    for (const QModelIndex& index : rows) {
        const std::size_t p = model_->propeller(proxy_->mapToSource(index).row());
        if (std::find(propellers.begin(), propellers.end(), p) == propellers.end()) {
            propellers.push_back(p);
        }
    }
    return propellers;
}

void FinderWindow::show_plot() {
    // The selected rows' propellers, or with none selected the answer's own candidates
    // (the best rows).
    const std::vector<std::size_t> selected = selected_propellers();
    std::vector<selection::Candidate> chosen;
    if (!selected.empty()) {
        chosen = selection::plot_candidates(*answer_, selected);
    }
    const std::vector<selection::Candidate>& drawn =
        selected.empty() ? answer_->candidates() : chosen;
    plotted_.clear();
    for (const selection::Candidate& c : drawn) {
        plotted_.push_back(c.propeller);
    }
    const QString rows =
        selected.empty() ? QStringLiteral("the best rows") : QStringLiteral("the selected rows");
    if (selected.size() > drawn.size()) {
        // Left out: those beyond the plot's six, and those without an operating point.
        const auto none = std::count_if(selected.begin(), selected.end(), [this](std::size_t p) {
            return !answer_->answered_first(p);
        });
        const bool beyond = selected.size() - static_cast<std::size_t>(none) > drawn.size();
        QString note = QStringLiteral("The plot shows %1 of the %2 %3 selected")
                           .arg(drawn.size())
                           .arg(selected.size())
                           .arg(selected.size() == 1 ? QStringLiteral("propeller")
                                                     : QStringLiteral("propellers"));
        if (beyond) {
            note += QStringLiteral(", the first in the table's order");
        }
        if (none > 0) {
            note += none == 1 ? QStringLiteral(": 1 has no operating point here")
                              : QStringLiteral(": %1 have no operating point here").arg(none);
        }
        plot_note_->setText(note + QStringLiteral("."));
        plot_note_->show();
    } else {
        plot_note_->hide();
        plot_note_->clear();
    }
    // At the size the layout gave it (its least before the window is first shown); the
    // hover plot at airspeed 0, the design plot otherwise, as rank --plot draws them.
    const int width = plot_->width();
    const int height = std::max(plot_height, plot_->height());
    if (answer_->order() == selection::Order::hover) {
        plot_->setAccessibleName(QStringLiteral("Thrust and shaft power against RPM of ") + rows);
        build_hover_plot(*plot_, width, height, answer_->rotor_points().front().thrust,
                         hover_plot_candidates(*answer_, drawn));
    } else {
        plot_->setAccessibleName(QStringLiteral("Thrust and efficiency against airspeed of ") +
                                 rows);
        build_design_plot(*plot_, width, height, answer_->points().front(),
                          design_plot_candidates(*answer_, drawn));
    }
}

void FinderWindow::choose_row(int proxy_row) {
    if (proxy_row < 0 || !choose_) {
        return;
    }
    const QModelIndex source = proxy_->mapToSource(proxy_->index(proxy_row, 0));
    if (source.isValid()) {
        choose_(model_->propeller(source.row()));
    }
}

bool FinderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            choose_row(view_->currentIndex().row());
            return true;
        }
        // Back to the plot of the best rows: the desktop's Deselect keys, Ctrl+Shift+A
        // wherever the desktop has none.
        if (key->matches(QKeySequence::Deselect) ||
            (key->key() == Qt::Key_A &&
             key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))) {
            view_->clearSelection();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FinderWindow::load_motor_list(const QString& path) {
    try {
        motor_list_ = read_motor_list(path.toStdString());
        motor_list_path_ = path.toStdString();
        motor_list_name_->setText(QStringLiteral("Motor list %1, %2 motors")
                                      .arg(QFileInfo(path).fileName())
                                      .arg(motor_list_.size()));
        message_->setText(catalogue_problem_);
    } catch (const std::exception& error) {
        // The last table and the last list stay; the reason is shown and told once.
        const QString text =
            QStringLiteral("Motor list not read: ") + QString::fromStdString(error.what());
        message_->setText(text);
        announcer_->announce(text);
        return;
    }
    recompute();
}

void FinderWindow::clear_motor_list() {
    motor_list_.clear();
    motor_list_path_.clear();
    motor_list_name_->setText(QStringLiteral("No motor list"));
    recompute();
}

bool FinderWindow::save_table(const QString& path) {
    if (!answer_) {
        return false;
    }
    try {
        // Every row, in the whole order: the shown answer orders only the rows it shows.
        selection::Query whole = answer_->query();
        whole.ordered = std::numeric_limits<std::size_t>::max();
        whole.plot = false;
        const selection::Answer all = selection::answer(catalogue_, whole);
        std::ostringstream text;
        write_answer_csv(text, selection::AnswerTable(all), all.size());
        OutputRules rules;
        rules.inputs.push_back(book_);
        if (!motor_list_path_.empty()) {
            rules.inputs.push_back(motor_list_path_);
        }
        write_file_safely(
            path.toStdString(), [&](OutputFile& file) { file.write(text.str()); }, rules);
        message_->setText(QStringLiteral("Saved %1").arg(path));
        return true;
    } catch (const std::exception& error) {
        message_->setText(QStringLiteral("Not saved: ") + QString::fromStdString(error.what()));
        announcer_->announce(message_->text());
        return false;
    }
}

}  // namespace quorrin
