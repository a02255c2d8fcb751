// The main window in process, offscreen: construction, the first result, recomputation on
// input and steps, absorbed and reported failures, appearance, layout and the footer logo.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>
#include <memory>
#include <sstream>

#include "core/errors.h"
#include "core/geometry.h"
#include "gui/app.h"
#include "gui/appearance.h"
#include "gui/process_state.h"
#include "gui/quorrin_frames/frames.h"
#include "gui/resources.h"
#include "gui/result_announcer.h"
#include "gui/widgets/accessible_events.h"
#include "gui/widgets/entry.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/logo_canvas.h"
#include "gui/widgets/result_value.h"
#include "gui/widgets/switches.h"
#include "gui/widgets/variables.h"
#include "plots/figure_canvas.h"
#include "reference_model.h"
#include "workbook_builders.h"

using quorrin::App;
using quorrin::Entry;

// The declaration lets QTest::addColumn and QFETCH carry a whole list of sheets as one test
// column; without it the catalogue_extremes table would not compile. It has to stand outside the
// anonymous namespace because it specialises a Qt template.
Q_DECLARE_METATYPE(std::vector<testwb::Sheet>)

namespace {

// std::stod throws when the text does not begin with a number, so this is only for inputs known to
// be numeric. The test with unreadable inputs compares stored strings instead and never comes
// through here.
double number(const QString& s) {
    return std::stod(s.toStdString());
}

// What the outputs must show for the window's current inputs and propeller.
std::optional<reference::Result> expected(const App& app) {
    // The tables come from the global PROP_TABLES, while the index and the three inputs are read
    // from the window at the time of the call. The answer is therefore valid for the state shown
    // right now, and it is empty when the selected propeller has no usable row.
    return reference::closest(quorrin::PROP_TABLES, static_cast<std::size_t>(app.prop_index->get()),
                              number(app.Thrust_design->get()), number(app.Velocity_design->get()),
                              number(app.Density_design->get()));
}

// Efficiency, RPM and torque are compared as the text on display, so rounding and formatting are
// checked along with the value. The chosen point's speed and thrust are compared as stored.
void compare_outputs(const App& app) {
    const auto want = expected(app);
    // A failed check returns from this helper only, which keeps the empty optional from being
    // dereferenced below. The calling test is marked as failed but runs on.
    QVERIFY(want.has_value());
    QCOMPARE(app.closest_EFF->get().toStdString(), want->efficiency);
    QCOMPARE(app.closest_RPM->get().toStdString(), want->rpm);
    QCOMPARE(app.closest_TORQUE->get().toStdString(), want->torque);
    QCOMPARE(app.closest_V, want->V);
    QCOMPARE(app.closest_T, want->T);
}

// Swaps a stream's buffer for its own during its lifetime, so a test can read what was printed. It
// must be created before the code whose output is wanted, and the stream must outlive it.
class CapturedStream {
  public:
    explicit CapturedStream(std::ostream& stream)
        : stream_(stream), old_(stream.rdbuf(buffer_.rdbuf())) {}
    // The old buffer goes back before the members are destroyed, so the stream is never left
    // pointing at a dead buffer, even when a failed check leaves the test early.
    ~CapturedStream() { stream_.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

  private:
    std::ostream& stream_;
    // Must stay declared before old_: members are initialised in declaration order, and the
    // initialiser of old_ already calls buffer_.rdbuf().
    std::ostringstream buffer_;
    std::streambuf* old_;
};

// Looks only at direct children and gives nullptr for none as well as for several, so callers have
// to check the pointer before use. A second widget of the same type in the window would show up as
// a failed check instead of a silent pick.
template <typename T>
T* only_child(QWidget* parent) {
    const auto found = parent->findChildren<T*>(Qt::FindDirectChildrenOnly);
    return found.size() == 1 ? found.first() : nullptr;
}

}  // namespace

// Each test builds its own App, but the resource directory, the propeller tables, the operating
// state and the appearance mode are global and outlive a window. A test must therefore set
// CURRENT_DIR before constructing its App and put back any other global switch it turns. A slot
// ending in _data fills the rows for the slot of the same name.
class TestApp : public QObject {
    Q_OBJECT

  private:
    // Holds the made-up resource directories and deletes them with the test object, so they stay
    // usable for every row of every test.
    QTemporaryDir scratch_;

    // A resource directory with the shipped icons and a catalogue of our own.
    QString resource_dir_with(const std::function<void(const QString&)>& write_workbook) {
        // The counter gives each call a fresh directory, "1", then "2" and so on. Reusing one
        // would keep stale files, because QFile::copy refuses to overwrite an existing file.
        const QString dir = scratch_.filePath(QString::number(++dirs_));
        // One call creates both the directory and its icons folder, since mkpath makes missing
        // parents. The copies below need the folder to exist already.
        QDir().mkpath(dir + "/icons");
        for (const char* icon : {"icons/BelmorthLOGODarksquare.ico",
                                 "icons/BelmorthLOGOsquareNobackgroundwhite.png"}) {
            QFile::copy(QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/" + icon, dir + "/" + icon);
        }
        // The callback receives only the path and may write nothing, which is how the missing
        // workbook case is made.
        write_workbook(dir + "/PROP_DATA.xlsx");
        return dir;
    }
    int dirs_ = 0;

  private slots:
    // Qt Test runs this before every test function and again before every data row, so a directory
    // set by one case does not leak into the next.
    void init() { quorrin::CURRENT_DIR = QUORRIN_SHIPPED_RESOURCE_DIR; }

    void window_shell() {
        // The capture has to begin before the window exists, because the line is printed during
        // construction.
        CapturedStream out(std::cout);
        App app;
        QCOMPARE(out.text(), std::string("done\n"));
        QCOMPARE(app.windowTitle(), QString("Quorrin"));
        // The design geometry centred on the screen, fitted to its free area (the offscreen
        // screen is smaller than the design size; no window manager frames the window).
        const QSize screen = app.screen()->size();
        const QRect free = app.screen()->availableGeometry();
        const auto g = quorrin::fit_window(
            quorrin::window_geometry(screen.width(), screen.height(), 1550, 920),
            {free.x(), free.y(), free.width(), free.height()}, {});
        QCOMPARE(app.size(), QSize(g.width, g.height));
        QCOMPARE(app.minimumSize(), QSize(g.min_width, g.min_height));
        QCOMPARE(app.pos(), QPoint(g.x, g.y));
        QVERIFY(!app.windowIcon().isNull());
        QCOMPARE(quorrin::appearance_mode(), quorrin::AppearanceMode::Dark);
        QCOMPARE(app.prop_list.size(),
                 static_cast<qsizetype>(quorrin::PROP_TABLES.DIAMETER.size()));
        QCOMPARE(app.prop_index->get(), 0);
        QCOMPARE(app.command_list.size(), 3);
        QCOMPARE(app.entryType_list,
                 QStringList({"positive_decimal", "positive_decimal", "positive_decimal"}));
        QCOMPARE(app.outputUnit_list, QStringList({"%", "", "N-m"}));
        QVERIFY(app.fig1 == app.canvas1 && app.fig2 == app.canvas2);
        QVERIFY(app.ax1 == app.canvas1->axisRect() && app.ax2 == app.canvas2->axisRect());
        app.show();
        // Qt reports a focus widget only for an active window, so the focus check below has to
        // wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&app));
        QCOMPARE(QApplication::focusWidget(), app.propFrame->spinBox->EntryField);
    }

    // The outputs are filled before the window is first shown, with the default inputs and
    // the first propeller, and agree with an independent recomputation.
    void first_result() {
        App app;
        QCOMPARE(app.Thrust_design->get(), QString("1"));
        QCOMPARE(app.Velocity_design->get(), QString("25"));
        QCOMPARE(app.Density_design->get(), QString("1.225"));
        compare_outputs(app);
        // Worked out with python3 and openpyxl from the shipped workbook for "5 X 4": the closest
        // point is its 32nd row (56.1492 mph, 15,900 RPM), 25.1009 m/s and 0.99936 N.
        QCOMPARE(app.prop_list.first(), QString("5 X 4"));
        // These fixed figures tie down the reference model too: comparing the window with the
        // model alone would still pass if both made the same mistake.
        QCOMPARE(app.closest_EFF->get(), QString("72.542"));
        QCOMPARE(app.closest_RPM->get(), QString("15900"));
        QCOMPARE(app.closest_TORQUE->get(), QString("0.021"));
        // The operating state is global and is written by the calculation that construction runs,
        // so it already holds the default thrust and speed here.
        QCOMPARE(quorrin::OPERATING_STATE.T_design, 1.0);
        QCOMPARE(quorrin::OPERATING_STATE.V_design, 25.0);
    }

    void inputs_and_steps_recompute() {
        App app;
        app.Velocity_design->set("31.5");
        app.calculate();
        compare_outputs(app);
        // The button is found by its object name. Down moves forward through the list, from index
        // 0 to index 1, and no calculate() follows the click, so the step itself must trigger the
        // new result.
        auto* down = app.propFrame->spinBox->findChild<QPushButton*>("DownButton");
        QVERIFY(down != nullptr);
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(app.prop_index->get(), 1);
        QCOMPARE(app.propFrame->spinBox->EntryField->text(), app.prop_list.at(1));
        compare_outputs(app);
    }

    // Paste and Undo from a design field's context menu recompute as typing does: the
    // outputs always belong to the inputs shown.
    void context_menu_edits_recompute() {
        App app;
        Entry* velocity = nullptr;
        for (Entry* entry : app.findChildren<Entry*>()) {
            // Several entries exist in the window; the one wanted is recognised by the variable it
            // is bound to.
            if (entry->variable == app.Velocity_design) {
                velocity = entry;
            }
        }
        QVERIFY(velocity != nullptr);
        // The menu's own action, found by its label (its text before the tab and shortcut).
        const auto menu_action = [&](const QString& label) {
            // A new menu is built for each action because Qt decides which actions are enabled
            // when the menu is created: Undo becomes available only after the paste. The caller
            // owns the menu, hence the unique_ptr.
            std::unique_ptr<QMenu> menu(velocity->createStandardContextMenu());
            QAction* found = nullptr;
            for (QAction* action : menu->actions()) {
                // With a shortcut the text can read "&Paste", a tab, then "Ctrl+V"; the first
                // section leaves "&Paste". The ampersand marks the mnemonic and is part of the
                // label to match.
                if (action->text().section('\t', 0, 0) == label) {
                    found = action;
                }
            }
            QVERIFY2(found != nullptr && found->isEnabled(), qPrintable(label));
            found->trigger();
        };
        QGuiApplication::clipboard()->setText("31.5");
        // Selecting everything makes the paste replace the "25"; otherwise the clipboard text
        // would be inserted beside it.
        velocity->selectAll();
        menu_action("&Paste");
        QCOMPARE(app.Velocity_design->get(), QString("31.5"));
        QCOMPARE(quorrin::OPERATING_STATE.V_design, 31.5);
        compare_outputs(app);
        // Shows that the output really moved away from the first result, so the return to 72.542
        // after Undo means something.
        QVERIFY(app.closest_EFF->get() != QString("72.542"));

        menu_action("&Undo");
        QCOMPARE(app.Velocity_design->get(), QString("25"));
        QCOMPARE(app.closest_EFF->get(), QString("72.542"));
        compare_outputs(app);
    }

    // An input that is not a number ends the calculation where it is read: what was stored
    // before stays, and the outputs keep the last result.
    void value_errors_are_absorbed_data() {
        QTest::addColumn<QString>("thrust");
        QTest::addColumn<QString>("velocity");
        QTest::addColumn<double>("stored_T_design");
        QTest::newRow("thrust empty") << ""
                                      << "30" << 1.0;
        QTest::newRow("thrust lone point") << "."
                                           << "30" << 1.0;
        // Thrust is read first. Here "2" is valid and is stored before the empty velocity stops
        // the calculation, so 2.0 is expected; in the rows above thrust itself fails and the 1.0
        // from construction stays.
        QTest::newRow("velocity empty: thrust already stored") << "2"
                                                               << "" << 2.0;
    }
    void value_errors_are_absorbed() {
        QFETCH(QString, thrust);
        QFETCH(QString, velocity);
        QFETCH(double, stored_T_design);
        App app;
        // Taken before the edits, so the comparison is with the result that construction produced.
        const QStringList shown = {app.closest_EFF->get(), app.closest_RPM->get(),
                                   app.closest_TORQUE->get()};
        app.Thrust_design->set(thrust);
        app.Velocity_design->set(velocity);
        app.calculate();
        QCOMPARE(QStringList(
                     {app.closest_EFF->get(), app.closest_RPM->get(), app.closest_TORQUE->get()}),
                 shown);
        QCOMPARE(quorrin::OPERATING_STATE.T_design, stored_T_design);
    }

    void other_errors_reach_the_caller() {
        App app;
        // The inputs are still the valid defaults, so the index far past the end of the list is
        // the only thing wrong. Unlike an unreadable input, this error must not be swallowed by
        // calculate().
        app.prop_index->set(1000000);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, app.calculate());
    }

    // Start-up steps run in order: the tables are read ("done") before the names are built
    // and before the icon is loaded; each failure ends construction with its own error.
    void construction_failures_data() {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<std::string>("expected_out");
        QTest::addColumn<QString>("message_part");
        // The empty expected output means that construction stops before "done" is printed; the
        // other rows fail after it.
        QTest::newRow("missing workbook") << "no-workbook" << std::string() << "PROP_DATA.xlsx";
        QTest::newRow("pitch as a number") << "pitch-number" << std::string("done\n") << "PITCH";
        QTest::newRow("missing icon")
            << "no-icon" << std::string("done\n") << "BelmorthLOGODarksquare.ico";
        QTest::newRow("missing logo")
            << "no-logo" << std::string("done\n") << "BelmorthLOGOsquareNobackgroundwhite.png";
    }
    void construction_failures() {
        QFETCH(QString, breakage);
        QFETCH(std::string, expected_out);
        QFETCH(QString, message_part);
        const QString dir = resource_dir_with([&](const QString& path) {
            if (breakage == "pitch-number") {
                // The catalogue is complete, with two propellers on rows 1 to 2 and 3 to 4, except
                // that the second pitch is the number 8.0 where text is expected. That leaves the
                // pitch as the one possible cause of the failure.
                testwb::write_xlsx(path.toStdString(), {{"DIAMETER", {10.0, 12.0}},
                                                        {"PITCH", {std::string("6"), 8.0}},
                                                        {"STARTNUM", {1.0, 3.0}},
                                                        {"ENDNUM", {2.0, 4.0}},
                                                        {"V", {40.0, 50.0, 40.0, 50.0}},
                                                        {"RPM", {6000.0, 6000.0, 7000.0, 7000.0}},
                                                        {"HP", {0.1, 0.1, 0.2, 0.2}},
                                                        {"EFF", {0.5, 0.6, 0.5, 0.6}}});
            } else if (breakage != "no-workbook") {
                QFile::copy(QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx", path);
            }
        });
        if (breakage == "no-icon")
            QFile::remove(dir + "/icons/BelmorthLOGODarksquare.ico");
        if (breakage == "no-logo")
            QFile::remove(dir + "/icons/BelmorthLOGOsquareNobackgroundwhite.png");
        // The directory is made and damaged first, then pointed to, because the window reads its
        // resources while it is being constructed.
        quorrin::CURRENT_DIR = dir.toStdString();
        CapturedStream out(std::cout);
        try {
            App app;
            QFAIL("construction did not fail");
        } catch (const quorrin::Error& error) {
            // Only the program's own error type is caught, and its message must name the file or
            // column at fault. Any other exception leaves the test and fails it.
            QVERIFY2(QString(error.what()).contains(message_part), error.what());
        }
        QCOMPARE(out.text(), expected_out);
    }

    // Catalogues at the edges still give a working window: the outputs hold the independent
    // result, or stay empty when the first propeller has no usable row.
    void catalogue_extremes_data() {
        QTest::addColumn<std::vector<testwb::Sheet>>("sheets");
        QTest::addColumn<bool>("has_result");
        // Builds a catalogue whose columns agree in length: diameter and pitch follow the number
        // of propellers, RPM follows the number of point rows. A row then differs only in the
        // values it is about.
        const auto catalogue = [](std::vector<testwb::Value> startnum,
                                  std::vector<testwb::Value> endnum, std::vector<testwb::Value> v,
                                  std::vector<testwb::Value> hp, std::vector<testwb::Value> eff) {
            const std::size_t n = v.size();
            return std::vector<testwb::Sheet>{
                {"DIAMETER", std::vector<testwb::Value>(startnum.size(), 10.0)},
                {"PITCH", std::vector<testwb::Value>(startnum.size(), std::string("6"))},
                {"STARTNUM", startnum},
                {"ENDNUM", endnum},
                {"V", v},
                {"RPM", std::vector<testwb::Value>(n, 6000.0)},
                {"HP", hp},
                {"EFF", eff}};
        };
        // STARTNUM and ENDNUM count from 1 and both ends belong to the range, so 1 to 1 is a
        // single row.
        QTest::newRow("one propeller with one row")
            << catalogue({1.0}, {1.0}, {50.0}, {0.1}, {0.6}) << true;
        QTest::newRow("a row with every value 0")
            << std::vector<testwb::Sheet>{{"DIAMETER", {0.0}}, {"PITCH", {std::string("0")}},
                                          {"STARTNUM", {1.0}}, {"ENDNUM", {1.0}},
                                          {"V", {0.0}},        {"RPM", {0.0}},
                                          {"HP", {0.0}},       {"EFF", {0.0}}}
            << false;
        // The propeller claims rows 5 to 6 while only two exist, so no point is left to choose
        // from.
        QTest::newRow("STARTNUM above the point rows")
            << catalogue({5.0}, {6.0}, {50.0, 60.0}, {0.1, 0.1}, {0.6, 0.6}) << false;
        // 1.7e308 lies just below the largest double and 4e-320 is below the smallest normal one,
        // so products and quotients can overflow or vanish. A point must still be chosen, the same
        // one as in the reference.
        QTest::newRow("values near the double limits")
            << catalogue({1.0}, {2.0}, {1e-300, 1e300}, {1.7e308, 4e-320}, {0.9, 1e-300}) << true;
    }
    void catalogue_extremes() {
        QFETCH(std::vector<testwb::Sheet>, sheets);
        QFETCH(bool, has_result);
        const QString dir = resource_dir_with(
            [&](const QString& path) { testwb::write_xlsx(path.toStdString(), sheets); });
        quorrin::CURRENT_DIR = dir.toStdString();
        App app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        if (has_result) {
            compare_outputs(app);
        } else {
            // Confirms the table's own claim that there is no result, so the empty outputs below
            // are right and not merely missing.
            QVERIFY(!expected(app).has_value());
            QCOMPARE(app.closest_EFF->get(), QString());
            QCOMPARE(app.closest_TORQUE->get(), QString());
        }
        // Stepping and typing go on working.
        app.propFrame->spinBox->findChild<QPushButton*>("DownButton")->click();
        app.Velocity_design->set("40");
        app.calculate();
        // Without a result there is nothing to compare, and the case only requires that the step
        // and the calculation do not throw.
        if (has_result) {
            compare_outputs(app);
        }
    }

    // A propeller measured at airspeed 0 only (an empty forward-flight block) shows no
    // results rather than the previous propeller's, and a screen reader is told why with its
    // name when it is stepped onto; typing while it is selected tells nothing new, and the
    // next propeller's results come back with their name.
    void propeller_without_forward_flight() {
        const QString dir = resource_dir_with([](const QString& path) {
            testwb::write_xlsx(path.toStdString(),
                               {{"DIAMETER", {10.0, 11.0, 12.0}},
                                {"PITCH", {std::string("6"), std::string("6"), std::string("6")}},
                                {"STARTNUM", {1.0, 3.0, 3.0}},
                                {"ENDNUM", {2.0, 2.0, 4.0}},
                                {"V", {40.0, 50.0, 40.0, 50.0}},
                                {"RPM", {6000.0, 6000.0, 7000.0, 7000.0}},
                                {"HP", {0.1, 0.1, 0.2, 0.2}},
                                {"EFF", {0.5, 0.6, 0.5, 0.6}}});
        });
        quorrin::CURRENT_DIR = dir.toStdString();
        // Makes the window behave as if a screen reader were running, which the announcements
        // checked below rely on.
        quorrin::treat_as_listening_for_tests(true);
        // A scope guard: a shared_ptr with a custom deleter runs it even for a null pointer. The
        // global switch is therefore turned off again when a failed check returns early, and only
        // after the window, declared later, is gone.
        const std::shared_ptr<void> restore(
            nullptr, [](void*) { quorrin::treat_as_listening_for_tests(false); });
        CapturedStream out(std::cout);
        App app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QStringList said;
        for (auto* announcer : app.findChildren<quorrin::ResultAnnouncer*>()) {
            // Connected after the window is built and shown, so anything announced before this
            // point is not in the list.
            connect(announcer, &quorrin::ResultAnnouncer::announced, this,
                    [&said](const QString& message) { said << message; });
        }
        compare_outputs(app);
        const QString no_data = QStringLiteral("no forward flight data for this propeller");
        // Reads the outputs when called, not when defined, so the sentence matches the propeller
        // selected at that moment.
        const auto results = [&app] {
            return "Efficiency " + app.closest_EFF->get() + " percent, RPM " +
                   app.closest_RPM->get() + ", Torque " + app.closest_TORQUE->get() +
                   " newton metres";
        };
        auto* down = app.propFrame->spinBox->findChild<QPushButton*>("DownButton");
        auto* up = app.propFrame->spinBox->findChild<QPushButton*>("UpButton");
        QVERIFY(down != nullptr && up != nullptr);
        // Checks the labels on screen, the variables behind them and the stored curves. A leftover
        // in any of them would mix the previous propeller's data with the new name.
        const auto shown_empty = [&app] {
            for (const QLabel* value : app.findChildren<quorrin::ResultValue*>()) {
                if (!value->text().isEmpty()) {
                    return false;
                }
            }
            return app.closest_EFF->get().isEmpty() && app.closest_RPM->get().isEmpty() &&
                   app.closest_TORQUE->get().isEmpty() && quorrin::OPERATING_STATE.T.empty() &&
                   quorrin::OPERATING_STATE.VELOCITY.empty();
        };

        down->click();
        QCOMPARE(app.prop_index->get(), 1);
        QVERIFY(shown_empty());
        // Comparing the whole list also proves that one step gives exactly one message. The name
        // is built from the diameter 11.0 and the pitch "6".
        QCOMPARE(said, QStringList{"11 X 6, " + no_data});

        said.clear();
        app.Velocity_design->set("45");
        app.calculate();
        QVERIFY(shown_empty());
        // The propeller has not changed since it was announced, so recomputing with a new speed
        // must stay silent.
        QCOMPARE(said, QStringList());

        down->click();
        QCOMPARE(app.prop_index->get(), 2);
        compare_outputs(app);
        QCOMPARE(said, QStringList{"12 X 6, " + results()});

        said.clear();
        // Returning to the empty propeller announces it again: the silence above holds while it
        // stays selected, not for the life of the window.
        up->click();
        QCOMPARE(app.prop_index->get(), 1);
        QVERIFY(shown_empty());
        QCOMPARE(said, QStringList{"11 X 6, " + no_data});
    }

    // The top row splits 3 : 2 : 3 and is one third of the window's height, at the default
    // size and enlarged.
    void top_row_layout_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize(1550, 920);
        QTest::newRow("enlarged") << QSize(2000, 1200);
    }
    void top_row_layout() {
        QFETCH(QSize, size);
        App app;
        app.resize(size);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* inputs = only_child<quorrin::titled_input_list>(&app);
        auto* outputs = only_child<quorrin::titled_label_table>(&app);
        QVERIFY(inputs && outputs);
        // 3 + 2 + 3 makes eight column units. At a width of 1550 one unit is 193.75, so the
        // selector starts at 581.25 and is 387.5 wide, and the inputs are 481.25 wide after 50
        // pixels of margin on each side.
        const double col = size.width() / 8.0;
        const double row = size.height() / 3.0;
        QVERIFY(std::abs(inputs->x() - 50) <= 1);
        // Positions may be off by one pixel from rounding, but a width depends on two rounded
        // edges and is allowed two.
        QVERIFY(std::abs(inputs->width() - (3 * col - 100)) <= 2);
        QVERIFY(std::abs(app.propFrame->x() - 3 * col) <= 1);
        QVERIFY(std::abs(app.propFrame->width() - 2 * col) <= 2);
        QVERIFY(std::abs(outputs->x() - (5 * col + 50)) <= 1);
        QVERIFY(std::abs(outputs->width() - (3 * col - 100)) <= 2);
        QVERIFY(std::abs(inputs->height() - (row - 60)) <= 2);
        QVERIFY(std::abs(app.canvas1->y() - row) <= 1);
        QVERIFY(std::abs(app.canvas1->width() - size.width() / 2.0) <= 1);
        QVERIFY(std::abs(app.canvas2->x() - size.width() / 2.0) <= 1);
    }

    // One toggle turns the themed widgets light while plots and footer keep their colours;
    // the second returns to dark.
    void appearance_switch() {
        App app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* toggle = only_child<quorrin::themeSwitch>(&app);
        QVERIFY(toggle != nullptr);
        QVERIFY(toggle->text().isEmpty());
        QVERIFY(!toggle->isLight && !toggle->isChecked());
        // The top-right corner on the window's right edge at one hundredth of its height.
        QCOMPARE(toggle->geometry().right() + 1, app.QWidget::width());
        // The cast drops the fraction: a height of 920 gives 9.2 and so 9.
        QCOMPARE(toggle->y(), static_cast<int>(app.QWidget::height() * 0.01));

        auto* inputs = only_child<quorrin::titled_input_list>(&app);
        // The sample points are moved into window coordinates because the whole window is grabbed
        // as one image. The small offsets keep them off the borders of the panel, the plot and the
        // footer.
        const QPoint panel_point = inputs->mapTo(&app, QPoint(8, inputs->height() / 2));
        const QRect area = app.ax1->rect();
        const QPoint plot_point = app.canvas1->mapTo(&app, QPoint(area.left() + 3, area.top() + 3));
        const QPoint footer_point(app.logo_canvas->geometry().left() + 1,
                                  app.logo_canvas->geometry().top() + 1);
        // The order is panel, plot, footer; the checks below address the colours by that position.
        const auto colours = [&] {
            const QImage shot = app.grab().toImage();
            return std::array<QColor, 3>{shot.pixelColor(panel_point), shot.pixelColor(plot_point),
                                         shot.pixelColor(footer_point)};
        };
        const auto dark = colours();
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isLight && toggle->isChecked());
        QCOMPARE(quorrin::appearance_mode(), quorrin::AppearanceMode::Light);
        const auto light = colours();
        QVERIFY(light[0] != dark[0]);
        QVERIFY(light[0].lightness() > dark[0].lightness());
        QCOMPARE(light[1], dark[1]);
        QCOMPARE(light[2], dark[2]);
        // Equality before and after the switch would also hold for two wrong colours, so the fixed
        // ones are named as well.
        QCOMPARE(dark[1], QColor("#242424"));
        QCOMPARE(dark[2], QColor("#2b2b2b"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->isLight);
        QCOMPARE(colours(), dark);
    }

    // The logo is rescaled from the original on every resize and only the newest shows;
    // a canvas with no area is refused.
    void logo_follows_the_canvas() {
        App app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The sizes first grow, then become narrower but taller, so the logo has to follow both
        // dimensions and both directions.
        for (const QSize size : {QSize(1550, 920), QSize(1900, 1000), QSize(1600, 1100)}) {
            app.resize(size);
            // The layout must have handled the resize before the canvas size is read, or the
            // expected fit would come from the old size.
            QCoreApplication::processEvents();
            const QSize canvas = app.logo_canvas->size();
            const auto fit = quorrin::logo_fit(canvas.width(), canvas.height(), app.image_ratio);
            QCOMPARE(app.resized_tk.size(), QSize(fit.width, fit.height));
            // Equal cache keys mean the canvas shows this very pixmap, not an earlier one that
            // happens to have the same size.
            QCOMPARE(app.logo_canvas->shown_image().cacheKey(), app.resized_tk.cacheKey());
            QCOMPARE(app.logo_canvas->shown_centre(), QPoint(fit.centre_x, fit.centre_y));
        }
        // A width of zero is enough for refusal, even though the height of 40 is usable.
        QVERIFY_THROWS_EXCEPTION(quorrin::GeometryError, app.show_full_image(0, 40));
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestApp)
#include "tst_app.moc"
