// The labelled input and output panels: their grid of rows and columns, where each cell sits
// at any panel size, the binding of fields to variables, the titled variants' packing, and
// construction from lists that are too short.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "gui/appearance.h"
#include "gui/widgets/accessible_events.h"
#include "gui/widgets/entry.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/grid_layout.h"
#include "gui/widgets/rounded_frame.h"
#include "gui/widgets/still_label.h"
#include "gui/widgets/variables.h"

using namespace quorrin;

namespace {

// Row i of a panel takes entry i of each list, so the tests make a list too short by cutting its
// tail.
const QStringList labels{"Thrust", "Velocity", "Density"};
const QStringList units{"N", "m/s", "kg/m^3"};

// Three variables and commands that count their calls, as the main window passes them.
struct Rows {
    // The panels work on these variables by pointer and the commands capture this, so a Rows
    // object must stay in place and outlive its panels. The tests declare it before the window,
    // which is therefore destroyed first.
    TextVariable v0{"1"}, v1{"2"}, v2{"3"};
    int calls[3] = {0, 0, 0};
    QList<TextVariable*> variables() { return {&v0, &v1, &v2}; }
    QList<std::function<void()>> commands() {
        return {[this] { ++calls[0]; }, [this] { ++calls[1]; }, [this] { ++calls[2]; }};
    }
    // One kind per row; the third differs from the other two.
    QStringList kinds() const { return {"positive_decimal", "positive_decimal", "decimal"}; }
};

// The cast gives null if the panel has a layout of another type.
GridLayout* grid_of(QWidget* panel) {
    return qobject_cast<GridLayout*>(panel->layout());
}

// The child widget sitting in a grid cell.
QWidget* in_cell(QWidget* panel, int row, int column) {
    GridLayout* grid = grid_of(panel);
    for (int i = 0; i < grid->count(); ++i) {
        // An item without a widget gives null here, and a widget unknown to the grid gives no
        // cell; the null check below passes over both. An empty cell thus ends in a null result,
        // which rows_and_columns uses to show that there is no unit column.
        QWidget* w = grid->itemAt(i)->widget();
        const GridCell* c = grid->cellOf(w);
        if (c != nullptr && c->row == row && c->column == column) {
            return w;
        }
    }
    return nullptr;
}

// Whether QLabel holds the text of label in a text document (its QWidgetTextControl child).
bool has_text_document(const QLabel* label) {
    for (const QObject* child : label->children()) {
        // The class is private to Qt and has no public header, so it is recognised by its name.
        if (child->inherits("QWidgetTextControl")) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Tests with a _data slot run once for each row of that table. Most build a window and a panel of
// their own, but the appearance mode and the listening flag are global, so a test that changes one
// has to put it back.
class TestFormkit : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the other slots, so that colours do not depend on the mode of the desktop.
    void initTestCase() { set_appearance_mode(AppearanceMode::Dark); }

    void rows_and_columns_data();
    void rows_and_columns();
    void cells_at_two_heights_data();
    void cells_at_two_heights();
    void output_value_follows_variable();
    void unfocused_value_stays_a_plain_label_data();
    void unfocused_value_stays_a_plain_label();
    void typing_in_a_row_touches_only_that_row();
    void titled_packing();
    void titled_without_title();
    void options_are_stored();
    void frames_follow_the_appearance_mode();
    void short_lists_are_refused_data();
    void short_lists_are_refused();
    void still_label_paints_as_a_label_data();
    void still_label_paints_as_a_label();
    void frame_part_matches_whole_data();
    void frame_part_matches_whole();
};

void TestFormkit::rows_and_columns_data() {
    QTest::addColumn<bool>("input");
    // The optional separates no unit list, which leaves out the column, from a list whose entries
    // may be blank.
    QTest::addColumn<std::optional<QStringList>>("unit_list");
    QTest::addColumn<int>("columns");

    QTest::newRow("input, no units") << true << std::optional<QStringList>() << 2;
    QTest::newRow("input, units") << true << std::optional<QStringList>(units) << 3;
    QTest::newRow("output, no units") << false << std::optional<QStringList>() << 2;
    // A blank unit still gets its label, so the column count and the label count stay the same as
    // with full units.
    QTest::newRow("output, units with a blank")
        << false << std::optional<QStringList>({"%", "", "N-m"}) << 3;
    // A list longer than the rows is accepted and its fourth entry is never shown; only short
    // lists are refused.
    QTest::newRow("output, longer unit list")
        << false << std::optional<QStringList>({"a", "b", "c", "d"}) << 3;
}

void TestFormkit::rows_and_columns() {
    QFETCH(bool, input);
    QFETCH(std::optional<QStringList>, unit_list);
    QFETCH(int, columns);
    Rows rows;
    QWidget window;
    // The cast gives both branches of the conditional a common type, which two unrelated panel
    // pointers would not have. The window owns the panel.
    QWidget* panel =
        input ? static_cast<QWidget*>(new input_list(&window, labels, rows.variables(),
                                                     rows.commands(), rows.kinds(), unit_list))
              : new label_table(&window, labels, rows.variables(), unit_list);
    QCOMPARE(grid_of(panel)->rowCount(), 3);
    QCOMPARE(grid_of(panel)->columnCount(), columns);
    QCOMPARE(panel->findChildren<Entry*>().size(), input ? 3 : 0);
    const int value_labels = input ? 0 : 3;
    const int unit_labels = unit_list ? 3 : 0;
    // For an output panel with units this is 3 names + 3 values + 3 units = 9; for an input panel
    // without units it is the 3 names alone.
    QCOMPARE(panel->findChildren<QLabel*>().size(), 3 + value_labels + unit_labels);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(qobject_cast<QLabel*>(in_cell(panel, i, 0))->text(), labels[i]);
        QWidget* field = in_cell(panel, i, 1);
        // No font is passed to the constructors, so these are the defaults: 20 pixels high in the
        // heaviest of the named weights used here.
        QCOMPARE(field->font().pixelSize(), 20);
        QCOMPARE(field->font().weight(), QFont::Black);
        // Without units in_cell returns null and the cast passes the null on, so presence can be
        // compared directly with the optional.
        auto* unit = qobject_cast<QLabel*>(in_cell(panel, i, 2));
        QCOMPARE(unit != nullptr, unit_list.has_value());
        if (unit != nullptr) {
            QCOMPARE(unit->text(), (*unit_list)[i]);
        }
    }
}

void TestFormkit::cells_at_two_heights_data() {
    QTest::addColumn<QSize>("size");
    // A width of 481 does not divide by 3, so the rounding of the column edges is tested too.
    QTest::newRow("default") << QSize(481, 246);
    QTest::newRow("tall") << QSize(481, 700);
    QTest::newRow("wide") << QSize(1200, 320);
}

void TestFormkit::cells_at_two_heights() {
    QFETCH(QSize, size);
    Rows rows;
    QWidget window;
    // Labels and units of very different lengths.
    auto* panel = new input_list(&window, {"T", "A much longer label", "D"}, rows.variables(),
                                 rows.commands(), rows.kinds(),
                                 QStringList{"N", "", "a long unit text"}, "Arial", 12);
    // The window has no layout, so the panel keeps the size given here.
    panel->setGeometry(QRect(QPoint(0, 0), size));
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const int w = size.width();
    const int h = size.height();
    for (int i = 0; i < 3; ++i) {
        // Multiplying before dividing lets the rows share leftover pixels without gaps: a height
        // of 700 gives edges at 0, 233, 466 and 700, and the bottom of one row is the top of the
        // next.
        const int row_top = h * i / 3;
        const int row_bottom = h * (i + 1) / 3;
        const int row_centre = (row_top + row_bottom) / 2;
        QWidget* label = in_cell(panel, i, 0);
        QWidget* field = in_cell(panel, i, 1);
        QWidget* unit = in_cell(panel, i, 2);
        // Rows equally high: each cell is centred on its row.
        for (QWidget* cell : {label, field, unit}) {
            // One pixel is allowed because both the row centre and the widget centre are rounded
            // to whole pixels.
            QVERIFY2(std::abs(cell->geometry().center().y() - row_centre) <= 1,
                     qPrintable(QString("row %1").arg(i)));
        }
        // Labels end, and units begin, 15 from the field column, however long they are.
        QCOMPARE(label->geometry().right() + 1, w / 3 - 15);
        QCOMPARE(unit->geometry().left(), 2 * w / 3 + 15);
        QCOMPARE(qobject_cast<QLabel*>(unit)->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
        // Fields keep their natural size, centred in the middle column.
        const int room = (2 * w / 3 - w / 3) - 30;
        // The middle column less 15 at each side limits the field: at a width of 481 that is 320 -
        // 160 - 30 = 130.
        QCOMPARE(field->width(), std::min(field->sizeHint().width(), room));
        QVERIFY(std::abs(field->geometry().center().x() - w / 2) <= 1);
    }
}

void TestFormkit::output_value_follows_variable() {
    // Two variables start empty and one with a text, to show that a label takes the value its
    // variable already has when the panel is built.
    TextVariable eff, rpm("initial"), torque;
    QWidget window;
    auto* panel = new label_table(&window, {"Efficiency", "RPM", "Torque"}, {&eff, &rpm, &torque},
                                  QStringList{"%", "", "N-m"});
    auto* rpm_value = qobject_cast<QLabel*>(in_cell(panel, 1, 1));
    QCOMPARE(qobject_cast<QLabel*>(in_cell(panel, 0, 1))->text(), QString());
    QCOMPARE(rpm_value->text(), QString("initial"));
    QCOMPARE(qobject_cast<QLabel*>(in_cell(panel, 1, 2))->text(), QString());  // blank unit

    // The label is compared straight after set(), with no event loop between, so the update must
    // happen within the call.
    rpm.set("5210");
    QCOMPARE(rpm_value->text(), QString("5210"));
    // A value is shown as plain text, never as markup.
    eff.set("<b>72.5</b>");
    auto* eff_value = qobject_cast<QLabel*>(in_cell(panel, 0, 1));
    QCOMPARE(eff_value->text(), QString("<b>72.5</b>"));
    // text() returns the tags as typed whatever the format, so it is this check that shows they
    // are not interpreted.
    QCOMPARE(eff_value->textFormat(), Qt::PlainText);
}

void TestFormkit::unfocused_value_stays_a_plain_label_data() {
    QTest::addColumn<bool>("listening");
    QTest::newRow("nobody listens") << false;
    QTest::newRow("assistive technology listens") << true;
}

// A new value of a result without the focus is set through QLabel's plain path (see
// ResultValue::show_value), with no text document, and drawn exactly as a plain label draws
// the same text, unless assistive technology listens: then the label keeps its document as
// before. Either way the result is still reached by Tab, and with the focus it is selectable.
void TestFormkit::unfocused_value_stays_a_plain_label() {
    QFETCH(bool, listening);
    treat_as_listening_for_tests(listening);
    // A shared pointer to null still runs its deleter, so this resets the global flag on leaving
    // the test, also when a failed check returns early. Otherwise later tests would run as if
    // assistive technology listened.
    const std::shared_ptr<void> restore(nullptr,
                                        [](void*) { treat_as_listening_for_tests(false); });
    TextVariable eff("1"), rpm("2"), torque("3");
    QWidget window;
    auto* panel = new label_table(&window, {"Efficiency", "RPM", "Torque"}, {&eff, &rpm, &torque},
                                  QStringList{"%", "", "N-m"});
    auto* plain = new QLabel(&window);
    // The focus elsewhere, as while typing into a field: a window's first focusable widget
    // would otherwise take it on show.
    auto* field = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    auto* value = qobject_cast<QLabel*>(in_cell(panel, 0, 1));
    QVERIFY(value != nullptr);
    QVERIFY(!value->hasFocus());
    // Each text differs from the one before it, so each set() is a real change, and the last
    // returns to a text shown earlier.
    for (const char* text : {"72.5", "71.9", "72.5"}) {
        eff.set(text);
        QCOMPARE(value->text(), QString(text));
        QCOMPARE(value->focusPolicy(), Qt::StrongFocus);
        // The document may exist only while someone listens; the text and the focus policy checked
        // above must not depend on it.
        QCOMPARE(has_text_document(value), listening);
        plain->setText(text);
        // The plain label copies font, palette, alignment and size, so a difference between the
        // pictures can come only from how the text is drawn.
        plain->setFont(value->font());
        plain->setPalette(value->palette());
        plain->setAlignment(value->alignment());
        plain->resize(value->size());
        const QImage drawn = value->grab().toImage();
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn, plain->grab().toImage());
    }
    // A widget has the focus only in the active window, so activation has to come before
    // setFocus() and the check after it.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    value->setFocus(Qt::TabFocusReason);
    QVERIFY(value->hasFocus());
    // This value arrives while the label has the focus, where the text must remain selectable; the
    // four characters selected below are the whole of it.
    eff.set("70.1");
    QCOMPARE(value->text(), QString("70.1"));
    QVERIFY(value->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    value->setSelection(0, 4);
    QCOMPARE(value->selectedText(), QString("70.1"));
}

void TestFormkit::typing_in_a_row_touches_only_that_row() {
    Rows rows;
    QWidget window;
    auto* panel = new titled_input_list(&window, labels, rows.variables(), rows.commands(),
                                        rows.kinds(), units, QString("Cruise Conditions"));
    window.show();
    auto* velocity = qobject_cast<Entry*>(in_cell(panel->findChild<input_list*>(), 1, 1));
    QVERIFY(velocity);
    QCOMPARE(velocity->text(), QString("2"));
    // Moves the cursor to the end without selecting, so the keys are added after the 2 instead of
    // replacing it.
    velocity->end(false);
    QTest::keyClicks(velocity, "5.x");
    QCOMPARE(rows.v1.get(), QString("25."));
    // From 2 the keys give 25, then 25., and the x is refused. The command still runs for all
    // three keys, so it counts keystrokes and not changes of the text.
    QCOMPARE(rows.calls[1], 3);
    QCOMPARE(rows.v0.get(), QString("1"));
    QCOMPARE(rows.v2.get(), QString("3"));
    QCOMPARE(rows.calls[0] + rows.calls[2], 0);
}

void TestFormkit::titled_packing() {
    Rows rows;
    QWidget window;
    auto* panel = new titled_label_table(&window, labels, rows.variables(), units,
                                         QString("Closest operating point"));
    auto* inner = panel->findChild<label_table*>();
    QLabel* title = nullptr;
    // Only direct children are searched, since the labels of the inner table would otherwise be
    // taken for the title.
    for (QLabel* l : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        title = l;
    }
    QVERIFY(inner && title);
    QCOMPARE(title->text(), QString("Closest operating point"));
    QCOMPARE(title->alignment(), Qt::AlignCenter);
    QCOMPARE(title->font().pixelSize(), 20);

    for (int height : {300, 600}) {
        panel->setGeometry(0, 0, 500, height);
        // The window is never shown, so no event lays out the panel; activating the layout and
        // giving it the rectangle does so at once.
        panel->layout()->activate();
        panel->layout()->setGeometry(panel->rect());
        // Title above, padded 5 at the sides and 15 above and below; inner panel 15 all round.
        QCOMPARE(title->x(), 5);
        QCOMPARE(title->width(), 490);
        QCOMPARE(title->y(), 15);
        QCOMPARE(inner->x(), 15);
        QCOMPARE(inner->width(), 470);
        // The gap of 30 is the 15 below the title plus the 15 above the inner panel; the 1 turns
        // the last pixel of the title into its edge.
        QCOMPARE(inner->y(), title->geometry().bottom() + 1 + 30);
        QCOMPARE(inner->geometry().bottom() + 1, height - 15);
        // Both expand: each parcel grew by the same share of the spare height.
        const int title_growth = title->height() - title->sizeHint().height();
        const int inner_growth = inner->height() - inner->sizeHint().height();
        QVERIFY2(std::abs(title_growth - inner_growth) <= 1,
                 qPrintable(QString("%1 vs %2").arg(title_growth).arg(inner_growth)));
    }
}

void TestFormkit::titled_without_title() {
    Rows rows;
    QWidget window;
    auto* panel =
        new titled_input_list(&window, labels, rows.variables(), rows.commands(), rows.kinds());
    // An absent title makes no label at all, not an empty one that would still take up height.
    QVERIFY(panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).isEmpty());
    panel->setGeometry(0, 0, 600, 400);
    panel->layout()->setGeometry(panel->rect());
    auto* inner = panel->findChild<input_list*>();
    // Without a title the inner panel fills the frame less 15 on each side: 600 - 30 = 570 by 400
    // - 30 = 370.
    QCOMPARE(inner->geometry(), QRect(15, 15, 570, 370));
    QCOMPARE(inner->corner_radius, 15.0);
    // Depth counts how frames are nested, and frame_colour() takes it to choose the shade, so the
    // inner panel stands out from the outer one.
    QCOMPARE(inner->depth(), 2);
    QCOMPARE(panel->depth(), 1);
    QVERIFY(!inner->unit_list.has_value());
}

void TestFormkit::options_are_stored() {
    Rows rows;
    QWidget window;
    // This panel lives on the stack although it has a parent. Declared after the window, it is
    // destroyed first and leaves the parent's list of children, so it is not deleted twice.
    titled_input_list panel(&window, labels, rows.variables(), rows.commands(), rows.kinds(), units,
                            QString("Cruise"), "Arial", 12, "Eras Bold ITC", 30);
    QCOMPARE(panel.label_list, labels);
    QCOMPARE(panel.unit_list, std::optional<QStringList>(units));
    QCOMPARE(panel.title, std::optional<QString>("Cruise"));
    QCOMPARE(panel.font, QString("Arial"));
    QCOMPARE(panel.font_size, 12);
    QCOMPARE(panel.title_font, QString("Eras Bold ITC"));
    QCOMPARE(panel.title_font_size, 30);
    QCOMPARE(panel.corner_radius, 15.0);
    // The inner panel gets the cell font, not the title font.
    auto* inner = panel.findChild<input_list*>();
    QCOMPARE(inner->font, QString("Arial"));
    QCOMPARE(inner->font_size, 12);
    // Looks past the stored option to a real field, to show that the size reached the widgets.
    QCOMPARE(inner->findChild<Entry*>()->font().pixelSize(), 12);
}

void TestFormkit::frames_follow_the_appearance_mode() {
    Rows rows;
    QWidget window;
    window.resize(600, 300);
    auto* panel = new titled_label_table(&window, labels, rows.variables(), units, QString("t"));
    panel->setGeometry(0, 0, 600, 300);
    window.show();
    auto* inner = panel->findChild<label_table*>();
    // Takes new pictures at each call, so the same two points can be compared before and after the
    // change of mode.
    auto colours = [&] {
        const QImage outer_image = panel->grab().toImage();
        const QImage inner_image = inner->grab().toImage();
        // The outer point lies in the left padding at half height and the inner one 2 pixels below
        // the top edge at half width, both clear of text and rounded corners.
        return std::pair{outer_image.pixelColor(3, outer_image.height() / 2),
                         inner_image.pixelColor(inner_image.width() / 2, 2)};
    };
    const auto [dark_outer, dark_inner] = colours();
    QCOMPARE(dark_outer, frame_colour(1));
    QCOMPARE(dark_inner, frame_colour(2));
    // A rounded corner shows what lies behind the frame.
    QCOMPARE(window.grab().toImage().pixelColor(0, 0), window.palette().color(QPalette::Window));

    set_appearance_mode(AppearanceMode::Light);
    const auto [light_outer, light_inner] = colours();
    // The expected colours must be read while the light mode is on, since frame_colour() follows
    // the current mode.
    const QColor light_1 = frame_colour(1);
    const QColor light_2 = frame_colour(2);
    // Dark is restored before the comparisons because a failing one returns at once and would
    // leave the light mode on for the tests that follow.
    set_appearance_mode(AppearanceMode::Dark);
    QCOMPARE(light_outer, light_1);
    QCOMPARE(light_inner, light_2);
    // Guards against a mode change without effect, where both earlier comparisons could hold with
    // the same colour.
    QVERIFY(light_outer != dark_outer);
}

void TestFormkit::short_lists_are_refused_data() {
    QTest::addColumn<int>("variables");
    QTest::addColumn<int>("commands");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<int>("unit_count");  // -1: absent
    QTest::addColumn<bool>("refused");

    QTest::newRow("all complete") << 3 << 3 << 3 << 3 << false;
    QTest::newRow("units absent") << 3 << 3 << 3 << -1 << false;
    QTest::newRow("variables short") << 2 << 3 << 3 << 3 << true;
    QTest::newRow("commands short") << 3 << 2 << 3 << 3 << true;
    QTest::newRow("kinds short") << 3 << 3 << 0 << 3 << true;
    QTest::newRow("units short") << 3 << 3 << 3 << 2 << true;
    // An empty list is present and three entries short, so it is refused, while an absent one is
    // accepted.
    QTest::newRow("units empty, so present") << 3 << 3 << 3 << 0 << true;
}

void TestFormkit::short_lists_are_refused() {
    QFETCH(int, variables);
    QFETCH(int, commands);
    QFETCH(int, kinds);
    QFETCH(int, unit_count);
    QFETCH(bool, refused);
    Rows rows;
    // mid(0, n) keeps the first n entries, so a count of 3 passes the whole list and -1 stands for
    // no list.
    const std::optional<QStringList> unit_list =
        unit_count < 0 ? std::nullopt : std::optional<QStringList>(units.mid(0, unit_count));
    QWidget window;
    auto make_input = [&] {
        // The panel is a temporary, built and destroyed within this statement, so only its
        // constructor is tested.
        titled_input_list(&window, labels, rows.variables().mid(0, variables),
                          rows.commands().mid(0, commands), rows.kinds().mid(0, kinds), unit_list,
                          QString("t"));
    };
    auto make_output = [&] {
        titled_label_table(&window, labels, rows.variables().mid(0, variables), unit_list);
    };
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, make_input());
        // An output panel takes no commands or kinds. It has to refuse only when these are
        // complete, for then the shortage is in the variables or the units.
        if (commands == 3 && kinds == 3) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, make_output());
        }
    } else {
        make_input();
        make_output();
    }
    // A finished panel leaves its parent when destroyed, and a constructor that throws must not
    // leave a half-built child in the window.
    QVERIFY(window.children().isEmpty());  // nothing left behind either way

    // A null variable is refused too, rather than crashing on the first update.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             label_table(&window, labels, {&rows.v0, nullptr, &rows.v2}));
}

void TestFormkit::frame_part_matches_whole_data() {
    QTest::addColumn<double>("radius");
    QTest::addColumn<QRegion>("part");

    // A frame of 200 x 90: corners of radius 6 (the default) or 45 (a pill).
    QTest::newRow("inside, away from the corners (a label)") << 6.0 << QRegion(20, 20, 160, 50);
    QTest::newRow("along the top edge between the corners") << 6.0 << QRegion(8, 0, 184, 3);
    // Two separate rectangles, where a repaint of their common bounds would touch more than was
    // asked for.
    QTest::newRow("several rectangles inside")
        << 6.0 << (QRegion(10, 10, 30, 30) + QRegion(120, 40, 60, 45));
    QTest::newRow("over a corner") << 6.0 << QRegion(0, 0, 30, 30);
    // The part ends at 150 + 50 = 200 and 40 + 50 = 90, exactly the bottom right corner of the
    // frame.
    QTest::newRow("touching the last corner") << 6.0 << QRegion(150, 40, 50, 50);
    // With a radius of 45 the rounded ends cover the first and last 45 pixels of the width; 60 to
    // 139 lies between them.
    QTest::newRow("pill: the middle") << 45.0 << QRegion(60, 0, 80, 90);
    QTest::newRow("pill: the rounded end") << 45.0 << QRegion(0, 20, 40, 50);
}

// A repaint of part of a frame (as when a label inside shows a new text) gives that part of
// the whole frame pixel for pixel, whether it reaches a rounded corner or not.
void TestFormkit::frame_part_matches_whole() {
    QFETCH(double, radius);
    QFETCH(QRegion, part);

    QWidget window;
    auto* frame = new RoundedFrame(&window, radius);
    frame->setGeometry(0, 0, 200, 90);
    // A colour foreign to the frame shows which pixels were left unpainted.
    const QColor under(0x11, 0x22, 0x33);
    const auto painted = [&](const QRegion& region) {
        QImage image(frame->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(under);
        // render() puts the top left of the region at the given offset, so passing that same
        // corner keeps each pixel at its own place and the two pictures can be compared directly.
        // Without the window background flag, the corners keep the colour underneath.
        frame->render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return image;
    };
    const QImage whole = painted(QRegion(frame->rect()));
    const QImage image = painted(part);
    // Without this check two pictures in which nothing was painted would also match.
    QVERIFY(whole.pixelColor(100, 45) != under);
    QVERIFY(whole.pixelColor(0, 0) != whole.pixelColor(100, 45));  // the corner is rounded
    int differing = 0;
    // Only pixels inside the part are compared; outside it the partial picture was never asked to
    // paint. Each mismatch adds 1, so the test reports how many differ.
    for (const QRect& r : part) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                differing += image.pixel(x, y) != whole.pixel(x, y);
            }
        }
    }
    QCOMPARE(differing, 0);
}

void TestFormkit::still_label_paints_as_a_label_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("as first shown") << "";
    QTest::newRow("after a new text") << "text";
    QTest::newRow("after a new font") << "font";
    QTest::newRow("after a resize") << "size";
    QTest::newRow("after a new style sheet") << "style";
}

// A still label shows on screen exactly what a plain label with the same text, font, size and
// opaque style sheet shows, also after each of those changes, and when painted again from its
// kept picture.
void TestFormkit::still_label_paints_as_a_label() {
    QFETCH(QString, change);

    QWidget window;
    window.resize(460, 120);
    // The window has a colour that neither label style uses, so a missing label can be told from a
    // painted one.
    window.setStyleSheet("QWidget { background-color: #113355; }");
    QLabel* plain = new QLabel("\u00a9 2026 Notice: 72.5 % (N-m)", &window);
    QLabel* still = new StillLabel("\u00a9 2026 Notice: 72.5 % (N-m)", &window);
    for (QLabel* label : {plain, still}) {
        label->setFont(ui_font("Arial", 12));
        label->setStyleSheet("QLabel { color: #BBBBBB; background-color: #2b2b2b; }");
        label->adjustSize();
    }
    // The labels stand one above the other, far enough apart that neither covers the other, even
    // after the larger font or the resize.
    plain->move(5, 5);
    still->move(5, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // The change is made after the window has been shown and its events handled, so a picture kept
    // from the first painting would be out of date and must not be used again. An empty change
    // leaves both labels as they were.
    for (QLabel* label : {plain, still}) {
        if (change == "text") {
            label->setText("QUORRIN 15900");
        } else if (change == "font") {
            label->setFont(ui_font("Arial", 20));
            label->adjustSize();
        } else if (change == "size") {
            label->resize(label->width() + 17, label->height() + 5);
        } else if (change == "style") {
            label->setStyleSheet("QLabel { color: #FFA07A; background-color: #242424; }");
        }
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass paints the still label from its kept picture, taken after the first.
        QCoreApplication::processEvents();
        // repaint() paints at once, whereas update() would wait for the event loop and the grab
        // below could come too early.
        plain->repaint();
        still->repaint();
        // The picture is taken from the screen, not by rendering the widgets again, so it holds
        // what was really shown. The conversion gives both cut-outs one format for comparing.
        const QImage shown =
            screen->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // Equal sizes come first, since cut-outs of different sizes could not match.
        QCOMPARE(still->size(), plain->size());
        const QImage of_plain = shown.copy(plain->geometry());
        const QImage of_still = shown.copy(still->geometry());
        // The corner pixel must be the label's own background and not the window's, which proves
        // that a label was on the screen to compare.
        QVERIFY(of_plain.pixelColor(0, 0) != QColor(0x11, 0x33, 0x55));
        QVERIFY(of_still == of_plain);
    }
}

// The tests create widgets, which need a QApplication; the generated main() makes it before the
// first test runs.
QTEST_MAIN(TestFormkit)
#include "tst_formkit.moc"
