// The main window as screen-reader and keyboard users meet it, in process, offscreen: the
// accessible names of fields, results, plots, panels and the window, the label of every
// field, the plots' descriptions after a redraw, what is announced after each key, and the
// keyboard focus going round the window and seen there.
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
#include <chrono>
#include <cmath>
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
#include "gui/widgets/accessible_events.h"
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
    void cleanup() { quorrin::treat_as_listening_for_tests(false); }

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
        // Its label and, in the input panel, its unit label (named in words) name it.
        QStringList labels;
        for (QLabel* candidate : app->findChildren<QLabel*>()) {
            if (candidate->buddy() == field) {
                labels << candidate->text();
            }
        }
        QVERIFY2(!labels.isEmpty(), "the field has no label");
        QCOMPARE(labels.front(), label);
        QVERIFY2(labels.size() == 1 || (labels.size() == 2 && name.contains(", ")),
                 qPrintable(labels.join(" | ")));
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

    // What is announced after each step, as a screen reader hears it: the results once when
    // they changed (with the propeller's name after a step), a refused keystroke with what the
    // field takes (not again within a second), once that the results are for the last
    // complete input while one is not a number, the ends of the list. Each step is a key or an
    // action on the focused widget; after it, exactly the messages listed (separated by " | ")
    // are announced. RESULTS stands for the results shown after the step, NAME for the
    // selected propeller's name.
    void announcements_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("propeller steps and the ends of the list")
            << QStringList{"Up", "Down", "Left", "Up", "Up", "a second later", "Up"}
            << QStringList{"First propeller",
                           "NAME, RESULTS",
                           "",
                           "NAME, RESULTS",
                           "",  // the same hint within a second is not told again
                           "",
                           "First propeller"};
        QTest::newRow("typing into Velocity")
            << QStringList{"focus Velocity, metres per second",
                           "6",
                           "a",
                           "a",
                           ".",
                           "Backspace",
                           "Backspace"}
            << QStringList{"", "RESULTS", "Velocity takes digits and one decimal point", "", "",
                           "", "RESULTS"};
        QTest::newRow("a comma in Density")
            << QStringList{"focus Density, kilograms per cubic metre",
                           "select all",
                           "1",
                           ",",
                           "2",
                           "2",
                           "5"}
            << QStringList{"",        "",  // not a keystroke
                           "RESULTS", "Density takes digits and one decimal point",
                           "RESULTS", "RESULTS",
                           "RESULTS"};
        QTest::newRow("clearing Thrust")
            << QStringList{"focus Thrust, newtons",
                           "select all",
                           "Backspace",
                           ".",
                           "Backspace",
                           "1"}
            << QStringList{"", "", "Thrust is empty, the results are for the last complete input",
                           "", "", "RESULTS"};  // the same results, but news again
        QTest::newRow("the propeller field")
            << QStringList{"x",
                           "a second later",
                           "Backspace",
                           "a second later",
                           "paste no such name",
                           "paste propeller 3",
                           "Down"}
            << QStringList{"The propeller field takes whole names only. Up and Down step.",
                           "",
                           "The propeller field takes whole names only. Up and Down step.",
                           "",
                           "The propeller field takes whole names only. Up and Down step.",
                           "NAME, RESULTS",
                           "NAME, RESULTS"};
        QTest::newRow("Return on the buttons")
            << QStringList{"focus Next propeller", "Return", "Return", "focus Previous propeller",
                           "Return"}
            << QStringList{"", "NAME, RESULTS", "NAME, RESULTS", "", "NAME, RESULTS"};
    }
    void announcements() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, heard);
        QCOMPARE(steps.size(), heard.size());
        quorrin::treat_as_listening_for_tests(true);
        QuietApp app;
        app->show();
        QVERIFY(QTest::qWaitForWindowActive(&*app));
        QWidget* announcer = notification(*app);
        QVERIFY(announcer != nullptr);
        QVERIFY2(!announcer->isVisible(), "an announcement at start");
        QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
        QVERIFY(announcer->size().isEmpty());
        // Results and hints come from notifications of their own. Hints are timed by a clock
        // that moves only when a step says so.
        const auto announcers = app->findChildren<quorrin::ResultAnnouncer*>();
        QCOMPARE(announcers.size(), 2);
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        QStringList said;
        for (quorrin::ResultAnnouncer* a : announcers) {
            QVERIFY(!a->isVisible());
            a->clock = [&now] { return now; };
            connect(a, &quorrin::ResultAnnouncer::announced, this,
                    [&said](const QString& message) { said << message; });
        }
        const QMap<QString, Qt::Key> keys{{"Up", Qt::Key_Up},
                                          {"Down", Qt::Key_Down},
                                          {"Left", Qt::Key_Left},
                                          {"Backspace", Qt::Key_Backspace},
                                          {"Return", Qt::Key_Return}};
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString& step = steps[i];
            said.clear();
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused != nullptr);
            const QString name_before = app->propFrame->spinBox->EntryField->text();
            if (step.startsWith("focus ")) {
                QWidget* target = named(&*app, step.mid(6));
                QVERIFY2(target != nullptr, qPrintable(step));
                target->setFocus(Qt::OtherFocusReason);
                if (auto* edit = qobject_cast<QLineEdit*>(target)) {
                    edit->end(false);
                }
            } else if (step == "a second later") {
                now += std::chrono::seconds(1);
            } else if (step == "select all") {
                qobject_cast<QLineEdit*>(focused)->selectAll();
            } else if (step.startsWith("paste ")) {
                // "paste propeller 3" pastes the fourth name of the list.
                const QString text = step.mid(6);
                QApplication::clipboard()->setText(text.startsWith("propeller ")
                                                       ? app->prop_list.value(text.mid(10).toInt())
                                                       : text);
                qobject_cast<QLineEdit*>(focused)->selectAll();
                QTest::keyClick(focused, Qt::Key_V, Qt::ControlModifier);
            } else if (keys.contains(step)) {
                QTest::keyClick(focused, keys[step]);
            } else {
                QTest::keyClicks(focused, step);
            }
            QStringList expected;
            if (!heard[i].isEmpty()) {
                const QString results = "Efficiency " + app->closest_EFF->get() + " percent, RPM " +
                                        app->closest_RPM->get() + ", Torque " +
                                        app->closest_TORQUE->get() + " newton metres";
                const QString name = app->prop_list.value(app->prop_index->get());
                for (QString message : heard[i].split(" | ")) {
                    expected << message.replace("RESULTS", results).replace("NAME", name);
                }
            }
            QVERIFY2(said == expected,
                     qPrintable(QString("step %1 '%2': said '%3', expected '%4'")
                                    .arg(i)
                                    .arg(step, said.join(" | "), expected.join(" | "))));
            // A refused edit changes nothing; the field shows the selected propeller.
            QCOMPARE(app->propFrame->spinBox->EntryField->text(),
                     app->prop_list.value(app->prop_index->get()));
            if (heard[i].startsWith("The propeller field")) {
                QCOMPARE(app->propFrame->spinBox->EntryField->text(), name_before);
            }
        }
        for (quorrin::ResultAnnouncer* a : announcers) {
            QVERIFY(a->size().isEmpty());
            QCOMPARE(a->focusPolicy(), Qt::NoFocus);
        }
        quorrin::treat_as_listening_for_tests(false);
    }

    // Without assistive technology nothing is announced (and nothing put into words).
    void nothing_announced_without_a_listener() {
        QuietApp app;
        app->show();
        QVERIFY(QTest::qWaitForWindowActive(&*app));
        int told = 0;
        for (quorrin::ResultAnnouncer* a : app->findChildren<quorrin::ResultAnnouncer*>()) {
            connect(a, &quorrin::ResultAnnouncer::announced, this, [&told] { ++told; });
        }
        QLineEdit* selector = app->propFrame->spinBox->EntryField;
        QTest::keyClick(selector, Qt::Key_Down);
        QTest::keyClick(selector, Qt::Key_X);
        QTest::keyClick(selector, Qt::Key_Up);
        QTest::keyClick(selector, Qt::Key_Up);
        QCOMPARE(app->prop_index->get(), 0);
        QCOMPARE(told, 0);
    }

    // The plots are charts, named, reached with Tab. Each redraw describes what they show in
    // rounded numbers: briefly as the chart's description (heard with the focus), in full as
    // its text (read in a review of the window).
    void plots_are_named_and_described() {
        QuietApp app;
        QCOMPARE(accessible_name(app->canvas1), QString("Full plot of thrust against airspeed"));
        QCOMPARE(accessible_name(app->canvas2), QString("Zoom plot of thrust against airspeed"));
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
        const QString closest = "Closest point 25.1 metres per second and 1.0 newtons";
        QCOMPARE(description(app->canvas1), QString("Closest point 0.1 from the design point."));
        QCOMPARE(description(app->canvas2), QString("Closest point 0.1 from the design point."));
        QCOMPARE(interface_text(app->canvas2),
                 "Airspeed 20 to 30 metres per second, thrust 0 to 2 newtons. Design point 25 "
                 "metres per second and 1 newton. " +
                     closest + ", 0.1 from the design point.");
        const auto& state = quorrin::OPERATING_STATE;
        const auto top = [](const std::vector<double>& v) {
            return QString::number(*std::max_element(v.begin(), v.end()), 'f', 1)
                .replace(QRegularExpression("\\.0$"), "");
        };
        QCOMPARE(interface_text(app->canvas1),
                 "Airspeed 0 to " + top(state.VELOCITY) + " metres per second, thrust 0 to " +
                     top(state.T) + " newtons. Design point 25 metres per second and 1 newton. " +
                     closest + ", 0.1 from the design point.");

        app->Thrust_design->set("1.5");
        app->Velocity_design->set("40");
        app->calculate();
        const QString zoom = interface_text(app->canvas2);
        const QString closest_V = QString::number(app->closest_V, 'f', 1);
        QVERIFY2(zoom.startsWith("Airspeed 35 to 45 metres per second, thrust 0.5 to 2.5 "
                                 "newtons. Design point 40 metres per second and 1.5 newtons. "
                                 "Closest point " +
                                 closest_V + " metres per second and "),
                 qPrintable(zoom));
        const double distance = std::hypot(app->closest_V - 40, app->closest_T - 1.5);
        QCOMPARE(description(app->canvas2),
                 "Closest point " + QString::number(distance, 'f', 1) + " from the design point.");
        QVERIFY2(interface_text(app->canvas1)
                     .contains("Design point 40 metres per second and 1.5 newtons."),
                 qPrintable(interface_text(app->canvas1)));
    }

    // Names, descriptions and tooltips are written for speech: nothing that a speech
    // preprocessor reads out as a symbol ("left paren", "slash", "caret", "semi", "dash"
    // between words, "plus"), Control written out. The visible labels and units stay.
    void spoken_texts_have_no_symbols() {
        QuietApp app;
        const QRegularExpression symbols(R"([()/^;+_*=]|\w-\w|\bCtrl\b)");
        int checked = 0;
        QList<QWidget*> widgets = app->findChildren<QWidget*>();
        widgets << &*app;
        for (QWidget* w : widgets) {
            QAccessibleInterface* i = iface(w);
            for (const QString& text :
                 {i->text(QAccessible::Name), i->text(QAccessible::Description), w->toolTip()}) {
                if (!text.isEmpty()) {
                    ++checked;
                    QVERIFY2(!text.contains(symbols), qPrintable(text));
                }
            }
        }
        QVERIFY(checked > 20);
        QVERIFY(named(&*app, "Thrust, newtons")->toolTip().contains("Thrust in newtons"));
        QVERIFY(named(&*app, "Efficiency, percent")->toolTip().contains("Control C"));
        // The visible unit texts are as they were.
        QStringList units;
        for (QLabel* label : app->findChildren<QLabel*>()) {
            units << label->text();
        }
        for (const char* unit : {"N", "m/s", "kg/m^3", "%", "N-m"}) {
            QVERIFY2(units.contains(unit), unit);
        }
    }

    // The window is a frame that carries its title; the three panels are groups named by
    // their titles (the selector's by what it is, since its caption names the field).
    void window_and_panels_are_named() {
        QuietApp app;
        QCOMPARE(iface(&*app)->role(), QAccessible::Window);
        QCOMPARE(iface(&*app)->text(QAccessible::Name), QString("Quorrin"));
        QStringList groups;
        for (QWidget* w : app->findChildren<QWidget*>()) {
            if (iface(w)->role() == QAccessible::Grouping) {
                groups << iface(w)->text(QAccessible::Name);
            }
        }
        groups.sort();
        QCOMPARE(groups, QStringList({"Closest operating point", "Cruise Conditions",
                                      "Propeller selector"}));
        QWidget* field = named(&*app, "Thrust, newtons");
        QVERIFY(field != nullptr);
        QAccessibleInterface* parent = iface(field)->parent();
        while (parent != nullptr && parent->role() != QAccessible::Grouping) {
            parent = parent->parent();
        }
        QVERIFY(parent != nullptr);
        QCOMPARE(parent->text(QAccessible::Name), QString("Cruise Conditions"));
    }

    // A focused plot has a frame in accent blue along its edges and is otherwise unchanged;
    // once the focus has left it the canvas shows exactly what it showed before.
    void focus_frame_on_the_plots() {
        QuietApp app;
        app->show();
        QVERIFY(QTest::qWaitForWindowActive(&*app));
        for (quorrin::FigureCanvas* canvas : {app->canvas1, app->canvas2}) {
            const QImage plot = canvas->grab().toImage();
            canvas->setFocus(Qt::TabFocusReason);
            QVERIFY(canvas->hasFocus());
            const QImage focused = canvas->grab().toImage().convertToFormat(plot.format());
            const QColor accent(0x1f, 0x6a, 0xa5);
            const int w = quorrin::FigureCanvas::focus_frame_width;
            for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, canvas->height() / 2),
                                   QPoint(canvas->width() - 1, canvas->height() - 1)}) {
                QCOMPARE(focused.pixelColor(p), accent);
            }
            // Inside the frame nothing changes.
            const QRect inside = canvas->rect().adjusted(w, w, -w, -w);
            QCOMPARE(focused.copy(inside), plot.copy(inside));
            app->propFrame->spinBox->EntryField->setFocus(Qt::TabFocusReason);
            QCOMPARE(canvas->grab().toImage().convertToFormat(plot.format()), plot);
        }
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
                                  "Full plot of thrust against airspeed",
                                  "Zoom plot of thrust against airspeed",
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
