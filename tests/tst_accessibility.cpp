// The main window as screen-reader and keyboard users meet it, in process, offscreen: the
// accessible names of fields, results and plots, the label of every field, the plots'
// descriptions after a redraw, and the keyboard focus going round the window.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>

#include "gui/app.h"
#include "gui/appearance.h"
#include "plots/figure_canvas.h"
#include "gui/process_state.h"
#include "gui/quorrin_frames/frames.h"
#include "gui/resources.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/variables.h"

using quorrin::App;

namespace {

// Construction prints "done"; kept off the test's own output.
class QuietApp {
  public:
    // Members are initialised in declaration order, so std::cout already writes to sink_ when App
    // is constructed. The body then puts the old buffer back, and later output is visible again.
    QuietApp() : old_(std::cout.rdbuf(sink_.rdbuf())), app_(std::make_unique<App>()) {
        std::cout.rdbuf(old_);
    }
    App& operator*() { return *app_; }
    App* operator->() { return app_.get(); }

  private:
    // The order of these three members matters: the sink must exist before std::cout is pointed at
    // it, and old_ must be saved before app_ is built.
    std::ostringstream sink_;
    std::streambuf* old_;
    std::unique_ptr<App> app_;
};

// Searches all descendants, not root itself, and returns the first exact match, or null when no
// widget bears the name.
QWidget* named(QWidget* root, const QString& name) {
    const auto all = root->findChildren<QWidget*>();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](QWidget* w) { return w->accessibleName() == name; });
    return found == all.end() ? nullptr : *found;
}

// Asks Qt's accessibility layer instead of the widget's own property, so the tests see the name a
// screen reader would be given. A widget without an interface yields an empty string.
QString accessible_name(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

// The value label of a result row: the label that shows exactly this variable's text and
// is not the row's own label.
QLabel* value_label(App& app, const quorrin::TextVariable* variable, const QString& row) {
    for (QLabel* label : app.findChildren<QLabel*>()) {
        // The text alone could match an unrelated label showing the same number, so the accessible
        // name must also begin with the row and a space, as "RPM 15900" does for row "RPM".
        if (label->text() == variable->get() && label->text() != row &&
            label->accessibleName().startsWith(row + " ")) {
            return label;
        }
    }
    return nullptr;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test function and each data row, so the resource directory is set before a
    // test builds its App.
    void init() { quorrin::CURRENT_DIR = QUORRIN_SHIPPED_RESOURCE_DIR; }

    // Every field is named by its label and unit, and its label names it as its buddy.
    void fields_named_by_label_and_unit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("thrust") << "Thrust (N)"
                                << "Thrust";
        QTest::newRow("velocity") << "Velocity (m/s)"
                                  << "Velocity";
        QTest::newRow("density") << "Density (kg/m^3)"
                                 << "Density";
        // The propeller field has no unit, so its accessible name equals its label; the other
        // three add the unit in brackets.
        QTest::newRow("propeller") << "Propeller Name"
                                   << "Propeller Name";
    }
    void fields_named_by_label_and_unit() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QuietApp app;
        // The cast passes null through, so the next check fails both for a missing name and for a
        // widget that is not a line edit.
        auto* field = qobject_cast<QLineEdit*>(named(&*app, name));
        QVERIFY2(field != nullptr, qPrintable(name));
        QCOMPARE(accessible_name(field), name);
        QLabel* buddy_label = nullptr;
        for (QLabel* candidate : app->findChildren<QLabel*>()) {
            // The loop does not stop at the first match, so that a second label claiming the same
            // field is caught.
            if (candidate->buddy() == field) {
                QVERIFY2(buddy_label == nullptr, "two labels for one field");
                buddy_label = candidate;
            }
        }
        QVERIFY2(buddy_label != nullptr, "the field has no label");
        QCOMPARE(buddy_label->text(), label);
        // As assistive technology reads it: the label is the label of the field.
        QAccessibleInterface* label_iface = QAccessible::queryAccessibleInterface(buddy_label);
        QVERIFY(label_iface != nullptr);
        // Asked of the label, each relation pairs an interface with a relation type; one of those
        // interfaces must belong to the field.
        const auto relations = label_iface->relations(QAccessible::Labelled);
        QVERIFY(std::any_of(relations.begin(), relations.end(), [&](const auto& relation) {
            return relation.first->object() == field;
        }));
    }

    // The panels name their fields and values whatever their unit lists hold.
    void panel_names_follow_the_units_data() {
        QTest::addColumn<std::optional<QStringList>>("units");
        QTest::addColumn<QString>("field_name");
        QTest::addColumn<QString>("value_name");
        QTest::newRow("unit") << std::optional<QStringList>(QStringList{"m"}) << "Span (m)"
                              << "Count 3 m";
        // An empty unit must give the same names as no unit list at all: no "()" after the field's
        // name and no trailing space after the value.
        QTest::newRow("empty unit") << std::optional<QStringList>(QStringList{""}) << "Span"
                                    << "Count 3";
        QTest::newRow("no unit list") << std::optional<QStringList>() << "Span"
                                      << "Count 3";
    }
    void panel_names_follow_the_units() {
        QFETCH(std::optional<QStringList>, units);
        QFETCH(QString, field_name);
        QFETCH(QString, value_name);
        QWidget window;
        quorrin::TextVariable span("2");
        quorrin::TextVariable count("3");
        // The panels hold pointers to the variables and have the window as parent. Being declared
        // last, they are destroyed first, before anything they refer to.
        quorrin::input_list inputs(&window, {"Span"}, {&span}, {[] {}}, {"decimal"}, units);
        quorrin::label_table values(&window, {"Count"}, {&count}, units);
        auto* field = inputs.findChild<QLineEdit*>();
        QVERIFY(field != nullptr);
        QCOMPARE(accessible_name(field), field_name);
        QCOMPARE(named(&values, value_name) != nullptr, true);
        // Changing the variable after construction shows that the name is kept up to date, not
        // just set once. With unit "m" the expected name goes from "Count 3 m" to "Count 42 m".
        count.set("42");
        QVERIFY2(named(&values, QString(value_name).replace("3", "42")) != nullptr,
                 "the value's name did not follow it");
    }

    // Each result reads as one statement, and follows its value after a keystroke.
    void results_read_as_statements() {
        QuietApp app;
        // Each unit carries its own leading space, so joining row, value and unit leaves no
        // trailing space for RPM, which has none.
        const struct {
            quorrin::TextVariable* variable;
            QString row;
            QString unit;
            QString first;
        } results[] = {{app->closest_EFF, "Efficiency", " %", "Efficiency 72.542 %"},
                       {app->closest_RPM, "RPM", "", "RPM 15900"},
                       {app->closest_TORQUE, "Torque", " N-m", "Torque 0.021 N-m"}};
        // The labels are found before the keystroke and kept, so the later checks prove that the
        // same widgets were updated in place.
        QList<QLabel*> labels;
        for (const auto& r : results) {
            QLabel* value = value_label(*app, r.variable, r.row);
            QVERIFY2(value != nullptr, qPrintable(r.row));
            QCOMPARE(accessible_name(value), r.first);
            labels.append(value);
        }
        auto* velocity = qobject_cast<QLineEdit*>(named(&*app, "Velocity (m/s)"));
        QVERIFY(velocity != nullptr);
        velocity->setFocus();
        // Moves the cursor to the end without selecting, so the typed 4 is appended and 25 becomes
        // 254. With the text selected it would replace it.
        velocity->end(false);
        QTest::keyClick(velocity, Qt::Key_4);
        QCOMPARE(app->Velocity_design->get(), QString("254"));
        // The name checks in the loop would also pass if nothing had been recalculated. One
        // changed result is enough, since a single value may happen to stay the same.
        bool any_changed = false;
        for (int i = 0; i < 3; ++i) {
            const QString shown = results[i].variable->get();
            QCOMPARE(labels[i]->text(), shown);
            QCOMPARE(accessible_name(labels[i]), results[i].row + " " + shown + results[i].unit);
            any_changed = any_changed || accessible_name(labels[i]) != results[i].first;
        }
        QVERIFY2(any_changed, "the keystroke changed no result");
    }

    // The plots are named, and each redraw describes what they show.
    void plots_are_named_and_described() {
        QuietApp app;
        QCOMPARE(accessible_name(app->canvas1), QString("Full thrust-velocity plot"));
        QCOMPARE(accessible_name(app->canvas2), QString("Zoom thrust-velocity plot"));
        const auto description = [](QWidget* w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
        };
        // The first propeller's closest point, worked out from the shipped workbook:
        // 25.1009 m/s and 0.99936 N.
        const QString first_zoom =
            "Airspeed 20 to 30 m/s, thrust 0 to 2 N; design 25 m/s, 1 N; closest point 25.1 m/s, "
            "0.9994 N, ";
        QVERIFY2(description(app->canvas2).startsWith(first_zoom),
                 qPrintable(description(app->canvas2)));
        // Read after the App is built, so it holds the operating points behind the first drawing.
        // Both vectors must be non-empty, because top dereferences the maximum.
        const auto& state = quorrin::OPERATING_STATE;
        const auto top = [](const std::vector<double>& v) {
            return *std::max_element(v.begin(), v.end());
        };
        const QString full_axes = QString(
                                      "Airspeed 0 to %1 m/s, thrust 0 to %2 N; design 25 m/s, "
                                      "1 N; closest point 25.1 m/s, 0.9994 N, ")
                                      .arg(top(state.VELOCITY), 0, 'g', 4)
                                      .arg(top(state.T), 0, 'g', 4);
        QVERIFY2(description(app->canvas1).startsWith(full_axes),
                 qPrintable(description(app->canvas1) + " / " + full_axes));

        app->Thrust_design->set("1.5");
        app->Velocity_design->set("40");
        // The description is read after this call, so it must reflect both new design values: 40
        // m/s gives axes 35 to 45, and 1.5 N gives 0.5 to 2.5.
        app->calculate();
        const QString zoom = description(app->canvas2);
        QVERIFY2(zoom.startsWith("Airspeed 35 to 45 m/s, thrust 0.5 to 2.5 N; design 40 m/s, "
                                 "1.5 N; closest point " +
                                 QString::number(app->closest_V, 'g', 4) + " m/s, " +
                                 QString::number(app->closest_T, 'g', 4) + " N, "),
                 qPrintable(zoom));
        QVERIFY2(description(app->canvas1).contains("design 40 m/s, 1.5 N;"),
                 qPrintable(description(app->canvas1)));
    }

    // Tab goes once round the window in creation order, Shift+Tab back, starting and
    // ending in the selector's field.
    void tab_goes_round_the_window() {
        QuietApp app;
        app->show();
        // Without an active window, QApplication::focusWidget() may be null, and the key clicks
        // below need a target.
        QVERIFY(QTest::qWaitForWindowActive(&*app));
        const QStringList forward{"Previous propeller", "Next propeller", "Light appearance",
                                  "Thrust (N)",         "Velocity (m/s)", "Density (kg/m^3)",
                                  "Propeller Name"};
        QCOMPARE(QApplication::focusWidget(), app->propFrame->spinBox->EntryField);
        QStringList seen;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            // The key goes to whichever widget has the focus now, so each press continues from
            // where the last one landed. Seven presses visit seven stops and finish at the
            // starting field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->accessibleName();
        }
        QCOMPARE(seen, forward);
        QStringList back;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back.prepend(QApplication::focusWidget()->accessibleName());
        }
        // Prepending turns the backward walk into forward order, but that walk reaches the
        // starting field last. "Propeller Name" therefore comes first in back, and the expected
        // list moves it from the end to the front.
        QStringList expected_back = forward;
        expected_back.move(expected_back.size() - 1, 0);
        QCOMPARE(back, expected_back);
        QCOMPARE(QApplication::focusWidget(), app->propFrame->spinBox->EntryField);
    }

    // Keyboard alone steps the propeller and flips the appearance.
    void keyboard_alone_steps_and_switches() {
        QuietApp app;
        app->show();
        QVERIFY(QTest::qWaitForWindowActive(&*app));
        // The first Tab leaves the selector's field for "Previous propeller", the second reaches
        // "Next propeller".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("Next propeller"));
        // Space presses the focused button; the index and the field's text must both move to the
        // second propeller in the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(app->prop_index->get(), 1);
        QCOMPARE(app->propFrame->spinBox->EntryField->text(), app->prop_list.at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("Light appearance"));
        // The switch must announce itself as a check box, so that its on or off state can be read
        // out.
        QCOMPARE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->role(),
                 QAccessible::CheckBox);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(quorrin::appearance_mode(), quorrin::AppearanceMode::Light);
        // A second press must undo the first, which shows that Space toggles the mode rather than
        // just setting it to light.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(quorrin::appearance_mode(), quorrin::AppearanceMode::Dark);
    }
};

// Supplies main with a QApplication, which must exist before any widget is created.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
