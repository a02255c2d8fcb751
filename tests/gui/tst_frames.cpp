// The propeller selector: stepping by key release and by button within the list's ends, the
// order of index, name and command in a step, edits of the field (refused unless they leave a
// whole name; an accepted one selects that name), and the panel's make-up.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "gui/appearance.h"
#include "gui/quorrin_frames/frames.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/variables.h"

using namespace quorrin;

namespace {

// A selector over a list in a shown window, with a command that records the index and the
// name shown at each call.
struct Selector {
    Selector(const QStringList& names, int start) : index(start) {
        window.resize(400, 250);
        frame = new propFrame(&window, names, &index, [this] {
            calls.append(QString("%1 %2").arg(index.get()).arg(box()->variable->get()));
        });
        frame->setGeometry(0, 0, 400, 250);
        window.show();
        field()->setFocus();
    }
    spinBox* box() const { return frame->spinBox; }
    QLineEdit* field() const { return box()->EntryField; }
    QPushButton* button(const QString& text) const {
        for (QPushButton* b : frame->findChildren<QPushButton*>()) {
            if (b->text() == text) {
                return b;
            }
        }
        return nullptr;
    }

    // D / U: release of the Down / Up arrow in the field; d / u: click on the lower / upper
    // button.
    void act(QChar action) {
        switch (action.toLatin1()) {
            case 'D':
                QTest::keyClick(field(), Qt::Key_Down);
                break;
            case 'U':
                QTest::keyClick(field(), Qt::Key_Up);
                break;
            case 'd':
                QTest::mouseClick(button(" \u2BC6 "), Qt::LeftButton);
                break;
            case 'u':
                QTest::mouseClick(button(" \u2BC5 "), Qt::LeftButton);
                break;
            default:
                QFAIL("unknown action");
        }
    }

    QWidget window;
    IntVariable index;
    propFrame* frame = nullptr;
    QStringList calls;
};

}  // namespace

class TestFrames : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { set_appearance_mode(AppearanceMode::Dark); }

    void steps_data();
    void steps();
    void key_steps_on_release_not_press();
    void other_keys_do_not_step();
    void arrow_keys_act_through_the_focus();
    void edits_data();
    void edits();
    void field_shows_first_name_at_start();
    void make_up();
    void bad_construction();
};

void TestFrames::steps_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("calls");  // index and name seen by each command call

    const QStringList three{"8 X 4", "9 X 6", "10 X 5"};
    QTest::newRow("three downs") << three << 0 << "DDD"
                                 << QStringList{"1 9 X 6", "2 10 X 5", "2 10 X 5"};
    QTest::newRow("up at the first name")
        << three << 0 << "UU" << QStringList{"0 8 X 4", "0 8 X 4"};
    QTest::newRow("down then up") << three << 0 << "DU" << QStringList{"1 9 X 6", "0 8 X 4"};
    QTest::newRow("lower button at the end")
        << three << 0 << "ddd" << QStringList{"1 9 X 6", "2 10 X 5", "2 10 X 5"};
    QTest::newRow("upper button back to the start")
        << three << 0 << "dduuu"
        << QStringList{"1 9 X 6", "2 10 X 5", "1 9 X 6", "0 8 X 4", "0 8 X 4"};
    QTest::newRow("keys and buttons mixed")
        << three << 0 << "DdUu" << QStringList{"1 9 X 6", "2 10 X 5", "1 9 X 6", "0 8 X 4"};
    QTest::newRow("one name") << QStringList{"7 X 3"} << 0 << "DUdu"
                              << QStringList{"0 7 X 3", "0 7 X 3", "0 7 X 3", "0 7 X 3"};
    // The field shows the first name, but a step moves from the index.
    QTest::newRow("starting at the last index")
        << three << 2 << "DU" << QStringList{"2 8 X 4", "1 9 X 6"};
}

void TestFrames::steps() {
    QFETCH(QStringList, names);
    QFETCH(int, start);
    QFETCH(QString, actions);
    QFETCH(QStringList, calls);
    Selector s(names, start);
    for (QChar a : actions) {
        s.act(a);
    }
    QCOMPARE(s.calls, calls);
    QCOMPARE(s.field()->text(), s.box()->variable->get());
}

void TestFrames::key_steps_on_release_not_press() {
    Selector s({"a", "b", "c"}, 0);
    QTest::keyPress(s.field(), Qt::Key_Down);
    QCOMPARE(s.index.get(), 0);
    QCOMPARE(s.field()->text(), QString("a"));
    QVERIFY(s.calls.isEmpty());
    QTest::keyRelease(s.field(), Qt::Key_Down);
    QCOMPARE(s.index.get(), 1);
    QCOMPARE(s.field()->text(), QString("b"));
    QCOMPARE(s.calls.size(), 1);
    QTest::keyPress(s.field(), Qt::Key_Up);
    QCOMPARE(s.index.get(), 1);
    QTest::keyRelease(s.field(), Qt::Key_Up);
    QCOMPARE(s.index.get(), 0);
    QCOMPARE(s.calls.size(), 2);
}

void TestFrames::other_keys_do_not_step() {
    Selector s({"a", "b"}, 0);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Shift, Qt::Key_Return}) {
        QTest::keyClick(s.field(), key);
    }
    QCOMPARE(s.index.get(), 0);
    QVERIFY(s.calls.isEmpty());
}

void TestFrames::arrow_keys_act_through_the_focus() {
    // Keys sent to the window reach the field only while it has the focus.
    Selector s({"a", "b", "c"}, 0);
    s.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    s.field()->setFocus();
    QTest::keyClick(s.window.windowHandle(), Qt::Key_Down);
    QCOMPARE(s.index.get(), 1);
    s.field()->clearFocus();
    QTest::keyClick(s.window.windowHandle(), Qt::Key_Down);
    QCOMPARE(s.index.get(), 1);
    QCOMPARE(s.calls.size(), 1);
}

void TestFrames::edits_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("typed");  // keys typed at the end of the field; \b = Backspace
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("index_after");
    QTest::addColumn<QStringList>("calls");

    const QStringList names{"10 X 5", "10 X 55", "9 X 4"};
    QTest::newRow("a character is refused") << names << 0 << "7"
                                            << "10 X 5" << 0 << QStringList{};
    QTest::newRow("a deletion is refused") << names << 0 << "\b"
                                           << "10 X 5" << 0 << QStringList{};
    QTest::newRow("case matters") << QStringList{"a", "aB", "ab"} << 0 << "b"
                                  << "ab" << 2 << QStringList{"2 ab"};
    // An edit that leaves another whole name selects it, and the command runs as on a step.
    QTest::newRow("typing into another name") << names << 0 << "5"
                                              << "10 X 55" << 1 << QStringList{"1 10 X 55"};
    QTest::newRow("deleting into another name")
        << names << 0 << "5\b"
        << "10 X 5" << 0 << QStringList{"1 10 X 55", "0 10 X 5"};
    // Repeated names: the first position with the name, unless the index already has it.
    QTest::newRow("repeated name, first position") << QStringList{"A", "AB", "A"} << 0 << "B\b"
                                                   << "A" << 0 << QStringList{"1 AB", "0 A"};
    QTest::newRow("repeated name at the index stays") << QStringList{"A", "AB", "AB"} << 2 << "B"
                                                      << "AB" << 2 << QStringList{};
}

void TestFrames::edits() {
    QFETCH(QStringList, names);
    QFETCH(int, start);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, index_after);
    QFETCH(QStringList, calls);
    Selector s(names, start);
    s.field()->end(false);
    for (QChar c : typed) {
        if (c == '\b') {
            QTest::keyClick(s.field(), Qt::Key_Backspace);
        } else {
            QTest::keyClicks(s.field(), QString(c));
        }
    }
    QCOMPARE(s.field()->text(), shown);
    QCOMPARE(s.box()->variable->get(), shown);
    QCOMPARE(s.index.get(), index_after);
    QCOMPARE(s.calls, calls);
}

void TestFrames::field_shows_first_name_at_start() {
    Selector s({"a", "b", "c"}, 2);
    QCOMPARE(s.field()->text(), QString("a"));
    QCOMPARE(s.index.get(), 2);

    // Clearing, pasting a non-name and setting the text by select-and-type are all refused.
    s.field()->selectAll();
    QTest::keyClick(s.field(), Qt::Key_Delete);
    QCOMPARE(s.field()->text(), QString("a"));
    s.field()->selectAll();
    QTest::keyClicks(s.field(), "z");
    QCOMPARE(s.field()->text(), QString("a"));
    s.field()->selectAll();
    QTest::keyClicks(s.field(), "c");  // a whole name: accepted and selected
    QCOMPARE(s.field()->text(), QString("c"));
    QCOMPARE(s.calls, QStringList{});  // index 2 already names "c"
    QVERIFY(s.box()->is_valid_input("b"));
    QVERIFY(!s.box()->is_valid_input("B"));
    QVERIFY(!s.box()->is_valid_input(""));
}

void TestFrames::make_up() {
    Selector s({"8 X 4", "9 X 6"}, 0);
    propFrame* f = s.frame;
    QCOMPARE(f->corner_radius, 20.0);
    QCOMPARE(f->prop_list, (QStringList{"8 X 4", "9 X 6"}));
    QCOMPARE(f->prop_index, &s.index);
    QVERIFY(f->command);
    auto* title = f->findChild<QLabel*>();
    QCOMPARE(title->text(), QString("Propeller Name"));
    QCOMPARE(title->font().pixelSize(), 20);

    spinBox* box = s.box();
    QCOMPARE(box->sizeHint(), QSize(40, 10));
    QCOMPARE(box->list, f->prop_list);
    QCOMPARE(box->index_variable, &s.index);
    QCOMPARE(box->font, QString("Arial Black"));
    QCOMPARE(box->font_size, 20);
    QCOMPARE(box->EntryField->font().pixelSize(), 20);
    QVERIFY(box->EntryField->focusPolicy() & Qt::TabFocus);

    // Title and spin box, padded 15 all round, share the height; field four fifths, buttons
    // one fifth, both at full height; buttons two equal halves.
    QCOMPARE(title->geometry().left(), 15);
    QCOMPARE(box->geometry().left(), 15);
    QCOMPARE(box->width(), 400 - 30);
    QCOMPARE(box->geometry().bottom() + 1, 250 - 15);
    QCOMPARE(box->EntryField->geometry(), QRect(0, 0, 296, box->height()));
    auto* stepper = box->findChild<upDown*>();
    QCOMPARE(stepper->geometry(), QRect(296, 0, 74, box->height()));
    QCOMPARE(stepper->minVar, 0);
    QCOMPARE(stepper->maxVar, 1);
    QCOMPARE(stepper->variable, box->variable);
    QPushButton* up = s.button(" \u2BC5 ");
    QPushButton* down = s.button(" \u2BC6 ");
    QVERIFY(up && down);
    QCOMPARE(up->geometry(), QRect(0, 0, 74, stepper->height() / 2));
    QCOMPARE(down->geometry().bottom() + 1, stepper->height());
    QCOMPARE(down->font().family(), QString("Arial"));
    QCOMPARE(down->font().pixelSize(), 20);
    // The triangles have a glyph in the buttons' font.
    const QFontMetrics metrics(down->font());
    QVERIFY(metrics.inFontUcs4(0x2BC5));
    QVERIFY(metrics.inFontUcs4(0x2BC6));

    // After a resize the field and buttons follow.
    s.frame->resize(600, 300);
    QTRY_COMPARE(box->EntryField->width(), qRound(0.8 * box->width()));
}

void TestFrames::bad_construction() {
    QWidget window;
    IntVariable index;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, propFrame(&window, {}, &index, [] {}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, spinBox(&window, {"a"}, nullptr, [] {}));
    QVERIFY(window.children().isEmpty());
}

QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
