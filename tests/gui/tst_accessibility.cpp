// The main window as screen-reader and keyboard users meet it, in process, offscreen: the
// accessible names of fields, results and plots, the label of every field, the plots'
// descriptions after a redraw, and the keyboard focus going round the window.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>

#include "gui/accessibility.h"
#include "gui/app.h"
#include "gui/appearance.h"
#include "gui/process_state.h"
#include "gui/quorrin_frames/frames.h"
#include "gui/resources.h"
#include "gui/result_announcer.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/variables.h"
#include "plots/figure_canvas.h"

using quorrin::App;

namespace {

// Construction prints "done"; kept off the test's own output.
class QuietApp {
  public:
    QuietApp() : old_(std::cout.rdbuf(sink_.rdbuf())), app_(std::make_unique<App>()) {
        std::cout.rdbuf(old_);
    }
    App& operator*() { return *app_; }
    App* operator->() { return app_.get(); }

  private:
    std::ostringstream sink_;
    std::streambuf* old_;
    std::unique_ptr<App> app_;
};

QWidget* named(QWidget* root, const QString& name) {
    const auto all = root->findChildren<QWidget*>();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](QWidget* w) { return w->accessibleName() == name; });
    return found == all.end() ? nullptr : *found;
}

QString accessible_name(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

QAccessibleInterface* iface(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

// The whole text as the text interface gives it, and the attribute run at every offset.
QString interface_text(QWidget* widget) {
    QAccessibleTextInterface* text = iface(widget)->textInterface();
    return text != nullptr ? text->text(0, text->characterCount()) : QString("<no text>");
}

QWidget* notification(App& app) {
    for (QWidget* w : app.findChildren<QWidget*>()) {
        if (iface(w)->role() == QAccessible::Notification) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

  private slots:
    void init() { quorrin::CURRENT_DIR = QUORRIN_SHIPPED_RESOURCE_DIR; }

    // Every field is named by its label and its unit in words; its label names it as its
    // buddy, but the field reports no labelled-by relation, which screen readers would
    // prefer over the name and so lose the unit.
    void fields_named_by_label_and_unit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("thrust") << "Thrust, newtons"
                                << "Thrust";
        QTest::newRow("velocity") << "Velocity, metres per second"
                                  << "Velocity";
        QTest::newRow("density") << "Density, kilograms per cubic metre"
                                 << "Density";
        QTest::newRow("propeller") << "Propeller Name"
                                   << "Propeller Name";
    }
    void fields_named_by_label_and_unit() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QuietApp app;
        auto* field = qobject_cast<QLineEdit*>(named(&*app, name));
        QVERIFY2(field != nullptr, qPrintable(name));
        QCOMPARE(accessible_name(field), name);
        QCOMPARE(iface(field)->role(), QAccessible::EditableText);
        QVERIFY(iface(field)->state().editable);
        QVERIFY(iface(field)->relations(QAccessible::Label).isEmpty());
        QVERIFY2(!field->toolTip().isEmpty(), "the field has no tooltip");
        QLabel* buddy_label = nullptr;
        for (QLabel* candidate : app->findChildren<QLabel*>()) {
            if (candidate->buddy() == field) {
                QVERIFY2(buddy_label == nullptr, "two labels for one field");
                buddy_label = candidate;
            }
        }
        QVERIFY2(buddy_label != nullptr, "the field has no label");
        QCOMPARE(buddy_label->text(), label);
    }

    // A field's text is read whole: one attribute run covers all of it at every offset
    // (Qt's own runs of no characters make Orca drop the last character).
    void field_text_read_whole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("density") << "Density, kilograms per cubic metre"
                                 << "1.225";
        QTest::newRow("velocity") << "Velocity, metres per second"
                                  << "25";
        QTest::newRow("propeller") << "Propeller Name"
                                   << "5 X 4";
    }
    void field_text_read_whole() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QuietApp app;
        QWidget* field = named(&*app, name);
        QVERIFY(field != nullptr);
        QAccessibleTextInterface* t = iface(field)->textInterface();
        QVERIFY(t != nullptr);
        QCOMPARE(t->characterCount(), text.size());
        QCOMPARE(t->text(0, t->characterCount()), text);
        QCOMPARE(iface(field)->text(QAccessible::Value), text);
        for (int offset = 0; offset <= text.size(); ++offset) {
            int start = -1;
            int end = -1;
            t->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, static_cast<int>(text.size()));
        }
        // Character boxes lie side by side, left to right, inside the field.
        const QRect first = t->characterRect(0);
        const QRect last = t->characterRect(static_cast<int>(text.size()) - 1);
        QVERIFY(first.isValid() && last.isValid());
        QVERIFY(first.left() < last.left());
        QVERIFY(t->characterRect(static_cast<int>(text.size())).isNull());
    }

    // Edits through the interface are checked like typed ones and recompute as they do.
    void interface_edits_are_validated() {
        QuietApp app;
        auto* velocity = qobject_cast<QLineEdit*>(named(&*app, "Velocity, metres per second"));
        QVERIFY(velocity != nullptr);
        QAccessibleEditableTextInterface* e = iface(velocity)->editableTextInterface();
        QVERIFY(e != nullptr);
        const QString efficiency = app->closest_EFF->get();
        e->insertText(2, "x");  // not a positive decimal: refused
        QCOMPARE(velocity->text(), QString("25"));
        QCOMPARE(app->closest_EFF->get(), efficiency);
        e->insertText(2, "6");
        QCOMPARE(app->Velocity_design->get(), QString("256"));
        QVERIFY2(app->closest_EFF->get() != efficiency, "the edit did not recompute");
        e->replaceText(0, 3, "25");
        QCOMPARE(app->Velocity_design->get(), QString("25"));
        QCOMPARE(app->closest_EFF->get(), efficiency);
    }

    // The panels name their fields and values whatever their unit lists hold, and a value's
    // text follows its variable.
    void panel_names_follow_the_units_data() {
        QTest::addColumn<std::optional<QStringList>>("units");
        QTest::addColumn<QString>("field_name");
        QTest::addColumn<QString>("value_name");
        QTest::newRow("spoken unit")
            << std::optional<QStringList>(QStringList{"N"}) << "Span, newtons"
            << "Count, newtons";
        QTest::newRow("unit without words")
            << std::optional<QStringList>(QStringList{"m"}) << "Span, m"
            << "Count, m";
        QTest::newRow("empty unit") << std::optional<QStringList>(QStringList{""}) << "Span"
                                    << "Count";
        QTest::newRow("no unit list") << std::optional<QStringList>() << "Span"
                                      << "Count";
    }
    void panel_names_follow_the_units() {
        QFETCH(std::optional<QStringList>, units);
        QFETCH(QString, field_name);
        QFETCH(QString, value_name);
        quorrin::install_accessible_interfaces();
        QWidget window;
        quorrin::TextVariable span("2");
        quorrin::TextVariable count("3");
        quorrin::input_list inputs(&window, {"Span"}, {&span}, {[] {}}, {"decimal"}, units);
        quorrin::label_table values(&window, {"Count"}, {&count}, units);
        auto* field = inputs.findChild<QLineEdit*>();
        QVERIFY(field != nullptr);
        QCOMPARE(accessible_name(field), field_name);
        QWidget* value = named(&values, value_name);
        QVERIFY(value != nullptr);
        QCOMPARE(interface_text(value), QString("3"));
        count.set("42");
        QCOMPARE(accessible_name(value), value_name);
        QCOMPARE(interface_text(value), QString("42"));
    }

    // Each result is a read-only, selectable text named by its quantity and unit; its text
    // is the value alone, read whole, and follows it after a keystroke.
    void results_are_read_only_texts() {
        QuietApp app;
        const struct {
            quorrin::TextVariable* variable;
            QString name;
            QString first;
        } results[] = {{app->closest_EFF, "Efficiency, percent", "72.542"},
                       {app->closest_RPM, "RPM", "15900"},
                       {app->closest_TORQUE, "Torque, newton metres", "0.021"}};
        QList<QLabel*> values;
        for (const auto& r : results) {
            auto* value = qobject_cast<QLabel*>(named(&*app, r.name));
            QVERIFY2(value != nullptr, qPrintable(r.name));
            QAccessibleInterface* i = iface(value);
            QCOMPARE(i->role(), QAccessible::EditableText);
            QVERIFY(i->state().readOnly && !i->state().editable);
            QVERIFY(i->state().selectableText && i->state().focusable);
            QCOMPARE(interface_text(value), r.first);
            QCOMPARE(value->text(), r.first);
            int start = -1;
            int end = -1;
            i->textInterface()->attributes(1, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, static_cast<int>(r.first.size()));
            QVERIFY2(!value->toolTip().isEmpty(), "the result has no tooltip");
            values.append(value);
        }
        auto* velocity = qobject_cast<QLineEdit*>(named(&*app, "Velocity, metres per second"));
        QVERIFY(velocity != nullptr);
        velocity->setFocus();
        velocity->end(false);
        QTest::keyClick(velocity, Qt::Key_4);
        QCOMPARE(app->Velocity_design->get(), QString("254"));
        bool any_changed = false;
        for (int i = 0; i < 3; ++i) {
            const QString shown = results[i].variable->get();
            QCOMPARE(values[i]->text(), shown);
            QCOMPARE(interface_text(values[i]), shown);
            QCOMPARE(accessible_name(values[i]), results[i].name);
            any_changed = any_changed || shown != results[i].first;
        }
        QVERIFY2(any_changed, "the keystroke changed no result");
    }

    // After a change of an input or of the propeller the new results are announced once,
    // by a notification that appears anew; keys that change nothing announce nothing, and the
    // window opens without an announcement.
    void new_results_announced_once() {
        QuietApp app;
        app->show();
        QVERIFY(QTest::qWaitForWindowActive(&*app));
        QWidget* announcer = notification(*app);
        QVERIFY(announcer != nullptr);
        QVERIFY2(!announcer->isVisible(), "an announcement at start");
        QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
        QVERIFY(announcer->size().isEmpty());
        QSignalSpy counter(qobject_cast<quorrin::ResultAnnouncer*>(announcer),
                           &quorrin::ResultAnnouncer::announced);
        const auto expected = [&] {
            return "Efficiency " + app->closest_EFF->get() + " percent, RPM " +
                   app->closest_RPM->get() + ", Torque " + app->closest_TORQUE->get() +
                   " newton metres";
        };

        QLineEdit* selector = app->propFrame->spinBox->EntryField;
        QTest::keyClick(selector, Qt::Key_Down);
        QCOMPARE(app->prop_index->get(), 1);
        QCOMPARE(counter.count(), 1);
        QCOMPARE(accessible_name(announcer), expected());
        QTest::keyClick(selector, Qt::Key_Left);  // moves the cursor, changes nothing
        QCOMPARE(counter.count(), 1);

        auto* velocity = qobject_cast<QLineEdit*>(named(&*app, "Velocity, metres per second"));
        velocity->setFocus();
        velocity->end(false);
        QTest::keyClick(velocity, Qt::Key_6);
        QCOMPARE(counter.count(), 2);
        QCOMPARE(accessible_name(announcer), expected());
        QTest::keyClick(velocity, Qt::Key_A);  // refused by the field
        QCOMPARE(counter.count(), 2);
        QTest::keyClick(velocity, Qt::Key_Backspace);
        QCOMPARE(counter.count(), 3);
        QCOMPARE(accessible_name(announcer), expected());
        QCOMPARE(QApplication::focusWidget(), velocity);
    }

    // The plots are charts, named, reached with Tab, and each redraw describes what they
    // show in rounded numbers.
    void plots_are_named_and_described() {
        QuietApp app;
        QCOMPARE(accessible_name(app->canvas1), QString("Full thrust-velocity plot"));
        QCOMPARE(accessible_name(app->canvas2), QString("Zoom thrust-velocity plot"));
        for (QWidget* canvas :
             {static_cast<QWidget*>(app->canvas1), static_cast<QWidget*>(app->canvas2)}) {
            QCOMPARE(iface(canvas)->role(), QAccessible::Chart);
            QCOMPARE(canvas->focusPolicy(), Qt::TabFocus);
        }
        const auto description = [](QWidget* w) {
            return iface(w)->text(QAccessible::Description);
        };
        // The first propeller's closest point, worked out from the shipped workbook:
        // 25.1009 m/s and 0.99936 N.
        const QString first_zoom =
            "Airspeed 20 to 30 m/s, thrust 0 to 2 N; design point 25 m/s and 1 N; closest point "
            "25.1 m/s and 1.0 N, 0.1 from the design point";
        QCOMPARE(description(app->canvas2), first_zoom);
        const auto& state = quorrin::OPERATING_STATE;
        const auto top = [](const std::vector<double>& v) {
            return QString::number(*std::max_element(v.begin(), v.end()), 'f', 1)
                .replace(QRegularExpression("\\.0$"), "");
        };
        QCOMPARE(description(app->canvas1),
                 "Airspeed 0 to " + top(state.VELOCITY) + " m/s, thrust 0 to " + top(state.T) +
                     " N; design point 25 m/s and 1 N; closest point 25.1 m/s and 1.0 N, 0.1 "
                     "from the design point");

        app->Thrust_design->set("1.5");
        app->Velocity_design->set("40");
        app->calculate();
        const QString zoom = description(app->canvas2);
        QVERIFY2(zoom.startsWith("Airspeed 35 to 45 m/s, thrust 0.5 to 2.5 N; design point 40 m/s "
                                 "and 1.5 N; closest point " +
                                 QString::number(app->closest_V, 'f', 1) + " m/s and "),
                 qPrintable(zoom));
        QVERIFY2(description(app->canvas1).contains("design point 40 m/s and 1.5 N;"),
                 qPrintable(description(app->canvas1)));
    }

    // Tab goes once round the window in reading order, Shift+Tab back, starting and ending
    // in the selector's field.
    void tab_goes_round_the_window() {
        QuietApp app;
        app->show();
        QVERIFY(QTest::qWaitForWindowActive(&*app));
        const QStringList forward{"Previous propeller",
                                  "Next propeller",
                                  "Efficiency, percent",
                                  "RPM",
                                  "Torque, newton metres",
                                  "Full thrust-velocity plot",
                                  "Zoom thrust-velocity plot",
                                  "Light appearance",
                                  "Thrust, newtons",
                                  "Velocity, metres per second",
                                  "Density, kilograms per cubic metre",
                                  "Propeller Name"};
        QCOMPARE(QApplication::focusWidget(), app->propFrame->spinBox->EntryField);
        QStringList seen;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->accessibleName();
        }
        QCOMPARE(seen, forward);
        QStringList back;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back.prepend(QApplication::focusWidget()->accessibleName());
        }
        QStringList expected_back = forward;
        expected_back.move(expected_back.size() - 1, 0);
        QCOMPARE(back, expected_back);
        QCOMPARE(QApplication::focusWidget(), app->propFrame->spinBox->EntryField);
    }

    // A result reached with Tab has its whole value selected; Ctrl+C copies it. Leaving it
    // clears the selection.
    void result_copied_with_ctrl_c() {
        QuietApp app;
        app->show();
        QVERIFY(QTest::qWaitForWindowActive(&*app));
        QApplication::clipboard()->clear();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        auto* value = qobject_cast<QLabel*>(QApplication::focusWidget());
        QVERIFY(value != nullptr);
        QCOMPARE(value->accessibleName(), QString("Efficiency, percent"));
        QCOMPARE(value->selectedText(), app->closest_EFF->get());
        QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), app->closest_EFF->get());
        QTest::keyClick(value, Qt::Key_Tab);
        QVERIFY(!value->hasSelectedText());
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("RPM"));
        // Unfocused it is a plain label again (drawn as before), still reached by Tab...
        QCOMPARE(value->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(value->focusPolicy(), Qt::StrongFocus);
        // ...and by a click, after which the mouse selects in it.
        QTest::mouseClick(value, Qt::LeftButton, {}, QPoint(2, value->height() / 2));
        QCOMPARE(QApplication::focusWidget(), value);
        QVERIFY(value->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // Keyboard alone steps the propeller and flips the appearance.
    void keyboard_alone_steps_and_switches() {
        QuietApp app;
        app->show();
        QVERIFY(QTest::qWaitForWindowActive(&*app));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("Next propeller"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(app->prop_index->get(), 1);
        QCOMPARE(app->propFrame->spinBox->EntryField->text(), app->prop_list.at(1));
        // On past the three results and the two plots to the switch.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QString("Light appearance"));
        QCOMPARE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->role(),
                 QAccessible::CheckBox);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(quorrin::appearance_mode(), quorrin::AppearanceMode::Light);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(quorrin::appearance_mode(), quorrin::AppearanceMode::Dark);
    }

    // The buttons and the switch say what they do in their tooltips.
    void buttons_and_switch_have_tooltips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("previous") << "Previous propeller"
                                  << "Up";
        QTest::newRow("next") << "Next propeller"
                              << "Down";
        QTest::newRow("switch") << "Light appearance"
                                << "appearance";
        QTest::newRow("propeller field") << "Propeller Name"
                                         << "Down";
    }
    void buttons_and_switch_have_tooltips() {
        QFETCH(QString, name);
        QFETCH(QString, mentions);
        QuietApp app;
        QWidget* w = named(&*app, name);
        QVERIFY(w != nullptr);
        QVERIFY2(w->toolTip().contains(mentions), qPrintable(w->toolTip()));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
