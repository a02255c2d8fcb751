// The Finder in process, offscreen, on the shipped catalogue: opened from the main window
// with its design point; its table is what rank --format csv prints for the same inputs
// (rows, order, every cell); sorting by a header and back; choosing a row steps the main
// window's propeller; Save table writes exactly rank's csv; a refused field keeps the last
// table and says why; a motor list that cannot be read is named in the window.

#include <qcustomplot.h>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "core/number_text.h"
#include "gui/accessibility.h"
#include "gui/app.h"
#include "gui/finder/answer_model.h"
#include "gui/finder/finder_opener.h"
#include "gui/finder/finder_window.h"
#include "gui/process_state.h"
#include "gui/quorrin_frames/frames.h"
#include "gui/resources.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/variables.h"
#include "test_support.h"
#include "tool_run.h"

using namespace quorrin;

namespace {

const QString shipped_book = QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx";

ToolRun rank(const QStringList& arguments) {
    return run_program(QUORRIN_CATALOGUE_EXE, QStringList{"rank", shipped_book} + arguments);
}

// The fields of one csv line: split at commas outside double quotes, quotes undone.
QStringList csv_fields(const QString& line) {
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.append(QString());
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The csv rows without the header (no field of rank's csv holds a line break).
QList<QStringList> csv_rows(const QString& csv) {
    QList<QStringList> rows;
    const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        rows.append(csv_fields(lines[i]));
    }
    return rows;
}

// A csv number as the table shows it: three decimals, shortest text; whole numbers (the
// rank) and texts as they are.
QString shown(const QString& csv_cell) {
    bool ok = false;
    const double x = csv_cell.toDouble(&ok);
    const bool fraction = csv_cell.contains('.') || csv_cell.contains('e');
    return ok && fraction ? QString::fromStdString(double_text(round3(x))) : csv_cell;
}

// The table's rows (through the view's proxy, so in the order shown) against rank's csv.
void compare_with_rank(const QTableView& view, const QString& csv) {
    const QAbstractItemModel& m = *view.model();
    const QList<QStringList> rows = csv_rows(csv);
    const QStringList header = csv.section('\n', 0, 0).split(',');
    QCOMPARE(m.columnCount(), header.size());
    for (int c = 0; c < m.columnCount(); ++c) {
        // The header is the csv key, with the unit after it where there is one.
        QVERIFY2(m.headerData(c, Qt::Horizontal).toString().startsWith(header[c]),
                 qPrintable(header[c]));
    }
    QCOMPARE(m.rowCount(), std::min<int>(static_cast<int>(rows.size()), 200));
    for (int r = 0; r < m.rowCount(); ++r) {
        for (int c = 0; c < m.columnCount(); ++c) {
            QCOMPARE(m.data(m.index(r, c)).toString(), shown(rows[r][c]));
        }
    }
}

}  // namespace

class tst_finder : public QObject {
    Q_OBJECT

  private slots:
    void init() { CURRENT_DIR = QUORRIN_SHIPPED_RESOURCE_DIR; }
    void opens_with_the_main_windows_design_point();
    void table_is_ranks_csv_data();
    void table_is_ranks_csv();
    void hover_is_ranks_csv_data();
    void hover_is_ranks_csv();
    void warnings_are_ranks();
    void alt_keys_reach_the_fields();
    void a_window_for_screen_readers();
    void sorting_by_a_header();
    void an_edit_tells_the_changed_cells_data();
    void an_edit_tells_the_changed_cells();
    void choosing_a_row_steps_the_main_window();
    void save_table_writes_ranks_csv_data();
    void save_table_writes_ranks_csv();
    void refused_field_keeps_the_table();
    void unreadable_motor_list();
    void plot_draws_the_selected_rows_data();
    void plot_draws_the_selected_rows();
    void hover_plot_draws_the_selected_rows();

  private:
    QTemporaryDir dir_;

    // The examples' UIUC files (whose static runs give the hover answer) imported by the
    // tool, once; empty when the import fails.
    QString uiuc_book() {
        const QString book = dir_.filePath("uiuc.xlsx");
        if (!QFileInfo::exists(book)) {
            const ToolRun import = run_program(
                QUORRIN_CATALOGUE_EXE,
                {"import", "uiuc", QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/../../examples/uiuc",
                 "-o", book});
            if (import.status != 0) {
                return {};
            }
        }
        return book;
    }
};

void tst_finder::opens_with_the_main_windows_design_point() {
    App app;
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    auto* opener = new FinderOpener(app);
    QVERIFY(opener->finder() == nullptr);
    app.Thrust_design->set("2");
    app.activateWindow();
    QTest::keyClick(&app, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(opener->finder() != nullptr);
    FinderWindow* finder = opener->finder();
    QCOMPARE(finder->field(FinderField::thrust)->text(), QString("2"));
    QCOMPARE(finder->field(FinderField::velocity)->text(), app.Velocity_design->get());
    QCOMPARE(finder->field(FinderField::density)->text(), app.Density_design->get());
    QVERIFY(finder->answer() != nullptr);
    // One Finder: opening it again raises the same one.
    QCOMPARE(opener->open(), finder);
}

void tst_finder::table_is_ranks_csv_data() {
    QTest::addColumn<QStringList>("fields");  // field index, text, ...
    QTest::addColumn<QStringList>("options");
    QTest::newRow("design point") << QStringList{"0", "2", "1", "15", "2", "1.225"}
                                  << QStringList{"--thrust", "2",         "--velocity",
                                                 "15",       "--density", "1.225"};
    QTest::newRow("filters") << QStringList{"0", "1", "1", "25", "2", "1.1", "5", "7", "8", "5"}
                             << QStringList{
                                    "--thrust", "1",          "--velocity", "25",      "--density",
                                    "1.1",      "--diameter", "7:",         "--pitch", ":5"};
    QTest::newRow("motor and battery")
        << QStringList{"0",   "2",  "1",  "15", "2", "1.225", "10",   "1000", "11",   "0.1", "12",
                       "0.5", "13", "20", "14", "3", "15",    "2200", "16",   "0.01", "17",  "0.9"}
        << QStringList{"--thrust",          "2",     "--velocity",       "15",
                       "--density",         "1.225", "--motor",          "1000,0.1,0.5,20",
                       "--battery",         "3",     "--capacity",       "2200",
                       "--cell-resistance", "0.01",  "--esc-efficiency", "0.9"};
}

void tst_finder::table_is_ranks_csv() {
    QFETCH(QStringList, fields);
    QFETCH(QStringList, options);
    FinderWindow finder(read_prop_tables(shipped_book.toStdString(), {}),
                        shipped_book.toStdString(), {});
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        finder.field(static_cast<FinderField>(fields[i].toInt()))->setText(fields[i + 1]);
    }
    const ToolRun r = rank(options + QStringList{"--by", "design", "--format", "csv"});
    QCOMPARE(r.status, 0);
    compare_with_rank(*finder.table(), r.out);
}

void tst_finder::hover_is_ranks_csv_data() {
    QTest::addColumn<QStringList>("fields");  // field index, text, ...
    QTest::addColumn<QStringList>("options");
    const QString rotors = QString::number(int(FinderField::rotors));
    const QString mass = QString::number(int(FinderField::mass));
    QTest::newRow("thrust") << QStringList{"0", "2.9"} << QStringList{"--thrust", "2.9"};
    QTest::newRow("mass shared by rotors") << QStringList{"0", "", rotors, "4", mass, "1.2"}
                                           << QStringList{"--mass", "1.2", "--rotors", "4"};
    QTest::newRow("mass with a motor and a battery")
        << QStringList{"0",   "",   rotors, "4",  mass,  "1.2", "10",
                       "900", "11", "0.1",  "12", "0.5", "14",  "3"}
        << QStringList{"--mass",  "1.2",         "--rotors",  "4",
                       "--motor", "900,0.1,0.5", "--battery", "3"};
}

// At velocity 0 the table is rank's hover for the same inputs, on the examples' UIUC
// files (whose static runs give the hover answer) imported by the tool.
void tst_finder::hover_is_ranks_csv() {
    QFETCH(QStringList, fields);
    QFETCH(QStringList, options);
    const QString book = uiuc_book();
    QVERIFY(!book.isEmpty());
    FinderWindow finder(read_prop_tables(book.toStdString(), {}), book.toStdString(), {});
    finder.set_design_point("2", "0", "1.225");
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        finder.field(static_cast<FinderField>(fields[i].toInt()))->setText(fields[i + 1]);
    }
    QVERIFY(finder.answer() != nullptr);
    QCOMPARE(finder.answer()->order(), selection::Order::hover);
    const ToolRun r = run_program(
        QUORRIN_CATALOGUE_EXE,
        QStringList{"rank", book, "--velocity", "0", "--density", "1.225", "--format", "csv"} +
            options);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(",measured,"), qPrintable(r.out));
    compare_with_rank(*finder.table(), r.out);
}

// The data checks' warnings of the book are in the table as rank gives them: the shipped
// catalogue exported, one pitch made eight times the diameter, imported again.
void tst_finder::warnings_are_ranks() {
    const QString tables = dir_.filePath("exported");
    QCOMPARE(run_program(QUORRIN_CATALOGUE_EXE, {"export", shipped_book, "-o", tables}).status, 0);
    QFile propellers(tables + "/propellers.csv");
    QVERIFY(propellers.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(propellers.readAll());
    propellers.close();
    QVERIFY(text.contains("\n1,5 X 4,5,4,"));
    text.replace("\n1,5 X 4,5,4,", "\n1,5 X 4,5,40,");
    QVERIFY(propellers.open(QIODevice::WriteOnly | QIODevice::Truncate));
    propellers.write(text.toUtf8());
    propellers.close();
    const QString book = dir_.filePath("doubtful.xlsx");
    QCOMPARE(run_program(QUORRIN_CATALOGUE_EXE,
                         {"import", "csv", tables + "/propellers.csv", tables + "/points.csv",
                          tables + "/static.csv", "-o", book})
                 .status,
             0);
    FinderWindow finder(read_prop_tables(book.toStdString(), {}), book.toStdString(), {});
    finder.set_design_point("1", "25", "1.225");
    const ToolRun r = run_program(QUORRIN_CATALOGUE_EXE,
                                  {"rank", book, "--thrust", "1", "--velocity", "25", "--density",
                                   "1.225", "--by", "design", "--format", "csv"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains(",doubtful-size\n"));
    compare_with_rank(*finder.table(), r.out);
}

// Alt and a field's underlined letter reach the two fields typed most, from anywhere in the
// window.
void tst_finder::alt_keys_reach_the_fields() {
    FinderWindow finder(read_prop_tables(shipped_book.toStdString(), {}),
                        shipped_book.toStdString(), {});
    finder.show();
    QVERIFY(QTest::qWaitForWindowActive(&finder));
    finder.field(FinderField::name)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), finder.field(FinderField::thrust));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), finder.field(FinderField::velocity));
    QCOMPARE(finder.field(FinderField::velocity)->text(), QString());
}

// A window whose title a screen reader reads (a plain top-level widget would be a filler),
// and the fields named with their units in words.
void tst_finder::a_window_for_screen_readers() {
    install_accessible_interfaces();
    FinderWindow finder(read_prop_tables(shipped_book.toStdString(), {}),
                        shipped_book.toStdString(), {});
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&finder);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QString("Quorrin Finder"));
    QAccessibleInterface* thrust =
        QAccessible::queryAccessibleInterface(finder.field(FinderField::thrust));
    QCOMPARE(thrust->text(QAccessible::Name), QString("Thrust, newtons"));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(finder.table());
    QCOMPARE(table->role(), QAccessible::Table);

    // Names, descriptions, tooltips and column headers are written for speech: nothing
    // that a speech preprocessor reads out as a symbol. The visible labels keep their units.
    finder.set_design_point("2", "15", "1.225");
    finder.field(FinderField::kv)->setText("1000");  // one refused field, its reason told
    const QRegularExpression symbols(R"([()/^;+_*=]|\w-\w|\bCtrl\b)");
    int checked = 0;
    QList<QWidget*> widgets = finder.findChildren<QWidget*>();
    widgets << &finder;
    for (QWidget* w : widgets) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        for (const QString& text :
             {i->text(QAccessible::Name), i->text(QAccessible::Description), w->toolTip()}) {
            if (!text.isEmpty()) {
                ++checked;
                QVERIFY2(!text.contains(symbols), qPrintable(text));
            }
        }
    }
    QVERIFY(checked > 40);
    const QAbstractItemModel& m = *finder.table()->model();
    for (int c = 0; c < m.columnCount(); ++c) {
        const QString heading = m.headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        QVERIFY2(!heading.contains(symbols), qPrintable(heading));
    }
    QCOMPARE(m.headerData(3, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
             QString("efficiency, percent"));
}

void tst_finder::sorting_by_a_header() {
    FinderWindow finder(read_prop_tables(shipped_book.toStdString(), {}),
                        shipped_book.toStdString(), {});
    finder.set_design_point("2", "15", "1.225");
    QTableView& view = *finder.table();
    const QAbstractItemModel& m = *view.model();
    const int rpm = 4;  // rank,name,status,efficiency,rpm
    QCOMPARE(m.headerData(rpm, Qt::Horizontal).toString(), QString("rpm (RPM)"));
    view.horizontalHeader()->setSortIndicator(rpm, Qt::AscendingOrder);
    for (int r = 1; r < m.rowCount(); ++r) {
        QVERIFY(m.data(m.index(r - 1, rpm), AnswerModel::sort_role).toDouble() <=
                m.data(m.index(r, rpm), AnswerModel::sort_role).toDouble());
    }
    view.horizontalHeader()->setSortIndicator(rpm, Qt::DescendingOrder);
    QVERIFY(m.data(m.index(0, rpm), AnswerModel::sort_role).toDouble() >=
            m.data(m.index(m.rowCount() - 1, rpm), AnswerModel::sort_role).toDouble());
    // Back to the answer's own order: by rank.
    view.horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    for (int r = 0; r < m.rowCount(); ++r) {
        QCOMPARE(m.data(m.index(r, 0)).toString(), QString::number(r + 1));
    }
}

void tst_finder::an_edit_tells_the_changed_cells_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");  // rank's for the inputs after the edit
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("sort");
    QTest::addColumn<bool>("reset");
    const int thrust = int(FinderField::thrust);
    const QStringList thrust_2_5{"--thrust", "2.5", "--velocity", "15", "--density", "1.225"};
    QTest::newRow("thrust: in place") << thrust << "2.5" << thrust_2_5 << false << false << false;
    QTest::newRow("velocity: in place")
        << int(FinderField::velocity) << "12"
        << QStringList{"--thrust", "2", "--velocity", "12", "--density", "1.225"} << false << false
        << false;
    QTest::newRow("a row selected: reset")
        << thrust << "2.5" << thrust_2_5 << true << false << true;
    QTest::newRow("sorted: reset") << thrust << "2.5" << thrust_2_5 << false << true << true;
    QTest::newRow("fewer rows: reset") << int(FinderField::diameter_max) << "9"
                                       << QStringList{"--thrust",  "2",     "--velocity", "15",
                                                      "--density", "1.225", "--diameter", ":9"}
                                       << false << false << true;
}

// A new answer with the rows and columns of the shown one changes the cells that differ,
// in place (a view repaints those alone), unless the view is sorted or has a selection:
// then it is reset (and the selection made again), as is a table of another size. Either way the
// table is rank's.
void tst_finder::an_edit_tells_the_changed_cells() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QFETCH(bool, select);
    QFETCH(bool, sort);
    QFETCH(bool, reset);
    FinderWindow finder(read_prop_tables(shipped_book.toStdString(), {}),
                        shipped_book.toStdString(), {});
    finder.set_design_point("2", "15", "1.225");
    QTableView& view = *finder.table();
    const AnswerModel& model = *finder.model();
    const int rows = model.rowCount();
    QVERIFY(rows > 10);
    if (select) {
        view.selectRow(3);
    }
    if (sort) {
        view.horizontalHeader()->setSortIndicator(4, Qt::AscendingOrder);
    }
    const auto cells = [&model] {
        QList<QVariantList> all;
        for (int r = 0; r < model.rowCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < model.columnCount(); ++c) {
                row << model.data(model.index(r, c))
                    << model.data(model.index(r, c), AnswerModel::sort_role);
            }
            all << row;
        }
        return all;
    };
    const QList<QVariantList> before = cells();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    finder.field(static_cast<FinderField>(field))->setText(text);
    QCOMPARE(resets.count(), reset ? 1 : 0);
    // A selected row stays selected (it is still in the table).
    QCOMPARE(view.selectionModel()->hasSelection(), select);
    if (reset) {
        QCOMPARE(changes.count(), 0);
    } else {
        const QList<QVariantList> after = cells();
        QCOMPARE(after.size(), before.size());
        QVERIFY(!changes.isEmpty());
        const auto told = [&changes](int r, int c) {
            for (const QList<QVariant>& change : changes) {
                const auto from = change[0].value<QModelIndex>();
                const auto to = change[1].value<QModelIndex>();
                if (from.row() <= r && r <= to.row() && from.column() <= c && c <= to.column()) {
                    return true;
                }
            }
            return false;
        };
        int changed = 0;
        for (int r = 0; r < after.size(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c) {
                if (after[r][2 * c] != before[r][2 * c] ||
                    after[r][2 * c + 1] != before[r][2 * c + 1]) {
                    ++changed;
                    QVERIFY2(told(r, c), qPrintable(QString("row %1 column %2").arg(r).arg(c)));
                }
            }
        }
        QVERIFY(changed > 0);
        // The rank never changes and is not told.
        for (int r = 0; r < after.size(); ++r) {
            QVERIFY(!told(r, 0));
        }
    }
    if (!sort) {
        const ToolRun r = rank(arguments + QStringList{"--by", "design", "--format", "csv"});
        QCOMPARE(r.status, 0);
        compare_with_rank(view, r.out);
    }
    if (static_cast<FinderField>(field) == FinderField::diameter_max) {
        QVERIFY(model.rowCount() < rows);
    }
}

void tst_finder::choosing_a_row_steps_the_main_window() {
    App app;
    app.show();
    auto* opener = new FinderOpener(app);
    FinderWindow* finder = opener->open();
    QVERIFY(QTest::qWaitForWindowExposed(finder));
    QTableView& view = *finder->table();
    // The third row, by keyboard: Enter chooses it.
    view.setFocus();
    view.setCurrentIndex(view.model()->index(2, 1));
    const QString name = view.model()->data(view.model()->index(2, 1)).toString();
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(app.prop_list[app.prop_index->get()], name);
    QCOMPARE(app.propFrame->spinBox->variable->get(), name);
    // The main window's results are those of the chosen propeller.
    QVERIFY(!app.closest_EFF->get().isEmpty());
    // A double click chooses too.
    const QModelIndex first = view.model()->index(0, 1);
    const QString first_name = view.model()->data(first).toString();
    emit view.doubleClicked(first);
    QCOMPARE(app.prop_list[app.prop_index->get()], first_name);
}

void tst_finder::save_table_writes_ranks_csv_data() {
    QTest::addColumn<int>("motors");
    QTest::newRow("propellers alone") << 0;
    // 45 propellers x 5 motors: more rows than the window shows, all of them saved.
    QTest::newRow("motor list, more pairs than shown") << 5;
}

void tst_finder::save_table_writes_ranks_csv() {
    QFETCH(int, motors);
    FinderWindow finder(read_prop_tables(shipped_book.toStdString(), {}),
                        shipped_book.toStdString(), {});
    finder.set_design_point("1", "25", "1.225");
    QStringList options{"--thrust", "1",    "--velocity", "25",       "--density",
                        "1.225",    "--by", "design",     "--format", "csv"};
    if (motors > 0) {
        const QString list = dir_.filePath("five-motors.csv");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,kv,rm,i0,max_current\n");
        for (int m = 0; m < motors; ++m) {
            file.write(
                QString("M%1,%2,0.1,0.5,%3\n").arg(m).arg(800 + 300 * m).arg(10 + m).toUtf8());
        }
        file.close();
        finder.load_motor_list(list);
        options << "--motors" << list;
        QCOMPARE(finder.answer()->size(), std::size_t(225));
        QCOMPARE(finder.table()->model()->rowCount(), 200);
    }
    const QString path = dir_.filePath("saved.csv");
    QVERIFY(finder.save_table(path));
    const ToolRun r = rank(options);
    QCOMPARE(r.status, 0);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), r.out);
    // A file that cannot be written: said in the window, nothing left behind.
    const QString bad = dir_.filePath("no-such-folder/saved.csv");
    QVERIFY(!finder.save_table(bad));
    QVERIFY(finder.message()->text().startsWith("Not saved: "));
    QVERIFY(!QFileInfo::exists(bad));
}

void tst_finder::refused_field_keeps_the_table() {
    FinderWindow finder(read_prop_tables(shipped_book.toStdString(), {}),
                        shipped_book.toStdString(), {});
    finder.set_design_point("2", "15", "1.225");
    const selection::Answer* before = finder.answer();
    QSignalSpy recomputed(&finder, &FinderWindow::recomputed);
    QLineEdit* thrust = finder.field(FinderField::thrust);
    thrust->setText("2x");
    QCOMPARE(recomputed.count(), 0);
    QCOMPARE(finder.answer(), before);
    QCOMPARE(thrust->toolTip(), QString("Thrust is not a number"));
    QCOMPARE(thrust->accessibleDescription(), QString("Thrust is not a number"));
    // Mended: a new answer and the field as before.
    thrust->setText("3");
    QCOMPARE(recomputed.count(), 1);
    QVERIFY(recomputed.front().front().toString().contains(" propellers; best "));
    QVERIFY(thrust->accessibleDescription().isEmpty());
    QVERIFY(!thrust->toolTip().startsWith("Thrust is"));
}

void tst_finder::unreadable_motor_list() {
    FinderWindow finder(read_prop_tables(shipped_book.toStdString(), {}),
                        shipped_book.toStdString(), {});
    finder.set_design_point("2", "15", "1.225");
    const selection::Answer* before = finder.answer();
    const QString path = dir_.filePath("motors.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("name,kv\nA,1000\n");
    file.close();
    finder.load_motor_list(path);
    QVERIFY2(finder.message()->text().startsWith("Motor list not read: "),
             qPrintable(finder.message()->text()));
    QCOMPARE(finder.answer(), before);
    // A good list: every pair, as rank --motors ranks them.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("name,kv,rm,i0,max_current\nA,1000,0.1,0.5,\nB,600,0.2,0.3,5\n");
    file.close();
    finder.load_motor_list(path);
    QVERIFY(finder.message()->text().isEmpty());
    const ToolRun r = rank({"--thrust", "2", "--velocity", "15", "--density", "1.225", "--motors",
                            path, "--format", "csv"});
    QCOMPARE(r.status, 0);
    compare_with_rank(*finder.table(), r.out);
}

namespace {

// The propeller names of the plot's legend, in its order.
QStringList legend_names(QCustomPlot& plot) {
    QStringList names;
    for (int i = 0; i < plot.legend->itemCount(); ++i) {
        auto* item = qobject_cast<QCPPlottableLegendItem*>(plot.legend->item(i));
        if (item) {
            names.append(item->plottable()->name().section("  ", 0, 0));
        }
    }
    return names;
}

// The distinct names of the selected rows in the order the table shows them.
QStringList selected_names(const QTableView& view) {
    QModelIndexList rows = view.selectionModel()->selectedRows(1);
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    for (const QModelIndex& index : rows) {
        const QString name = index.data().toString();
        if (!names.contains(name)) {
            names.append(name);
        }
    }
    return names;
}

QStringList names_of(const FinderWindow& finder, const std::vector<std::size_t>& propellers) {
    QStringList names;
    for (const std::size_t p : propellers) {
        names.append(QString::fromStdString(finder.answer()->catalogue().names[p]));
    }
    return names;
}

void click_row(QTableView& view, int row, Qt::KeyboardModifiers keys = {}) {
    const QRect cell = view.visualRect(view.model()->index(row, 1));
    QVERIFY(cell.isValid());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, keys, cell.center());
}

}  // namespace

void tst_finder::plot_draws_the_selected_rows_data() {
    QTest::addColumn<QString>("velocity");
    QTest::addColumn<bool>("motors");
    QTest::newRow("design plot") << "15" << false;
    // Two rows per propeller: the plot draws each propeller once.
    QTest::newRow("pairs of a motor list") << "15" << true;
}

void tst_finder::plot_draws_the_selected_rows() {
    QFETCH(QString, velocity);
    QFETCH(bool, motors);
    FinderWindow finder(read_prop_tables(shipped_book.toStdString(), {}),
                        shipped_book.toStdString(), {});
    finder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finder));
    if (motors) {
        const QString path = dir_.filePath("two_motors.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,kv,rm,i0,max_current\nA,1000,0.1,0.5,\nB,900,0.1,0.5,\n");
        file.close();
        finder.load_motor_list(path);
    }
    finder.set_design_point("2", velocity, "1.225");
    QTableView& view = *finder.table();
    QCustomPlot& plot = *finder.plot();
    const QAbstractItemModel& m = *view.model();
    QVERIFY(m.rowCount() > 12);
    std::vector<std::size_t> best;
    for (const selection::Candidate& c : finder.answer()->candidates()) {
        best.push_back(c.propeller);
    }
    QCOMPARE(best.size(), selection::most_candidates);

    // Nothing selected: the best six.
    QCOMPARE(finder.plotted(), best);
    QCOMPARE(legend_names(plot), names_of(finder, best));
    QVERIFY(finder.plot_note()->isHidden());

    // A row by mouse, two more by Shift+Down, one more by Control and a click: those
    // rows' propellers in the table's order.
    click_row(view, 7);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    click_row(view, 3, Qt::ControlModifier);
    QCOMPARE(view.selectionModel()->selectedRows().size(), 4);
    QStringList chosen = selected_names(view);
    QCOMPARE(names_of(finder, finder.plotted()), chosen);
    QCOMPARE(legend_names(plot), chosen);
    QVERIFY(chosen.size() >= (motors ? 2 : 4));
    QVERIFY(plot.accessibleName().endsWith("of the selected rows"));

    // Sorted by another column: the plot follows the table's new order.
    view.sortByColumn(4, Qt::DescendingOrder);
    QCOMPARE(legend_names(plot), selected_names(view));
    view.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(legend_names(plot), chosen);

    // A new answer keeps the same rows selected where it shows them.
    finder.field(FinderField::thrust)->setText("2.05");
    QCOMPARE(view.selectionModel()->selectedRows().size(), 4);
    const QStringList kept = selected_names(view);
    QCOMPARE(QSet<QString>(kept.begin(), kept.end()), QSet<QString>(chosen.begin(), chosen.end()));
    QCOMPARE(legend_names(plot), selected_names(view));

    // One that shows none of them: back to the best six of the new answer.
    QString other;
    for (int r = 0; r < m.rowCount() && other.isEmpty(); ++r) {
        const QString name = m.data(m.index(r, 1)).toString();
        if (!chosen.contains(name)) {
            other = name;
        }
    }
    finder.field(FinderField::name)->setText(other);
    QVERIFY(m.rowCount() > 0);
    for (int r = 0; r < m.rowCount(); ++r) {
        QVERIFY(!chosen.contains(m.data(m.index(r, 1)).toString()));
    }
    QVERIFY(!view.selectionModel()->hasSelection());
    best.clear();
    for (const selection::Candidate& c : finder.answer()->candidates()) {
        best.push_back(c.propeller);
    }
    QCOMPARE(finder.plotted(), best);
    QVERIFY(plot.accessibleName().endsWith("of the best rows"));
    finder.field(FinderField::name)->clear();
    best.clear();
    for (const selection::Candidate& c : finder.answer()->candidates()) {
        best.push_back(c.propeller);
    }

    // Every row selected: the first six of them, and a line says so.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    const QStringList all = selected_names(view);
    QVERIFY(all.size() > 6);
    QCOMPARE(legend_names(plot), all.mid(0, 6));
    QVERIFY(!finder.plot_note()->isHidden());
    QVERIFY2(finder.plot_note()->text().startsWith(
                 QString("The plot shows 6 of the %1 propellers selected, the first in the "
                         "table's order")
                     .arg(all.size())),
             qPrintable(finder.plot_note()->text()));
    if (!motors) {
        // Those without an operating point are named apart (one at 2 N and 15 m/s).
        int none = 0;
        for (int r = 0; r < m.rowCount(); ++r) {
            none += m.data(m.index(r, 2)).toString() == "none";
        }
        QVERIFY(none > 0);
        QCOMPARE(finder.plot_note()->text(),
                 QString("The plot shows 6 of the %1 propellers selected, the first in the "
                         "table's order: %2 no operating point here.")
                     .arg(all.size())
                     .arg(none == 1 ? QString("1 has") : QString("%1 have").arg(none)));
        // A row without an operating point alone: the plot is empty, and says why.
        int without = -1;
        for (int r = 0; r < m.rowCount() && without < 0; ++r) {
            if (m.data(m.index(r, 2)).toString() == "none") {
                without = r;
            }
        }
        view.scrollTo(m.index(without, 1));
        click_row(view, without);
        QVERIFY(finder.plotted().empty());
        QCOMPARE(finder.plot_note()->text(),
                 QString("The plot shows 0 of the 1 propeller selected: 1 has no operating point "
                         "here."));
    }

    // Control+Shift+A clears the selection: the best six again.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!view.selectionModel()->hasSelection());
    QCOMPARE(finder.plotted(), best);
    QVERIFY(finder.plot_note()->isHidden());
}

// At hover the hover plot follows the selection in the same way.
void tst_finder::hover_plot_draws_the_selected_rows() {
    const QString book = uiuc_book();
    QVERIFY(!book.isEmpty());
    FinderWindow finder(read_prop_tables(book.toStdString(), {}), book.toStdString(), {});
    finder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finder));
    finder.set_design_point("2", "0", "1.225");
    QCOMPARE(finder.answer()->order(), selection::Order::hover);
    QTableView& view = *finder.table();
    QCustomPlot& plot = *finder.plot();
    const std::size_t best = finder.answer()->candidates().size();
    QVERIFY(best >= 2);
    QCOMPARE(finder.plotted().size(), best);
    // The last of the best alone, then the first added with Control.
    click_row(view, static_cast<int>(best) - 1);
    QCOMPARE(legend_names(plot), selected_names(view));
    QCOMPARE(legend_names(plot).size(), 1);
    click_row(view, 0, Qt::ControlModifier);
    QCOMPARE(legend_names(plot).size(), 2);
    QCOMPARE(legend_names(plot), selected_names(view));
    QVERIFY(plot.accessibleName().endsWith("of the selected rows"));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(finder.plotted().size(), best);
    QVERIFY(plot.accessibleName().endsWith("of the best rows"));
}

QTEST_MAIN(tst_finder)
#include "tst_finder.moc"
