// The validated entry driven by real key events: what it admits and refuses edit by edit,
// how it writes through to its variable, and that its command runs on every key release.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "gui/appearance.h"
#include "gui/widgets/entry.h"
#include "gui/widgets/variables.h"

using namespace quorrin;

namespace {

// An entry in a shown window, with a variable and a command that records what it saw.
struct Fixture {
    explicit Fixture(const QString& kind, const QString& initial = QString()) : variable(initial) {
        window.resize(300, 60);
        entry = new Entry(
            &window, &variable, [this] { seen.append(variable.get()); }, kind);
        entry->setGeometry(10, 10, 200, 30);
        window.show();
        entry->setFocus();
    }
    void type(const QString& keys) { QTest::keyClicks(entry, keys); }

    QWidget window;
    TextVariable variable;
    Entry* entry = nullptr;
    QStringList seen;  // the variable's text at each command call
};

}  // namespace

class TestEntry : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { set_appearance_mode(AppearanceMode::Dark); }

    void typing_a_number();
    void clearing_leaves_empty_text();
    void leading_minus_cannot_be_deleted();
    void paste_is_one_edit_data();
    void paste_is_one_edit();
    void replacing_a_selection();
    void command_runs_on_every_release_data();
    void command_runs_on_every_release();
    void command_does_not_run_on_press();
    void edit_without_a_key_runs_the_command_once_data();
    void edit_without_a_key_runs_the_command_once();
    void follows_variable_set_elsewhere();
    void foreign_text_does_not_switch_off_validation();
    void construction();
};

void TestEntry::typing_a_number() {
    Fixture f("positive_decimal");
    f.type("1.5");
    QCOMPARE(f.entry->text(), QString("1.5"));
    QCOMPARE(f.variable.get(), QString("1.5"));
    // Each release saw the text after its own keystroke.
    QCOMPARE(f.seen, (QStringList{"1", "1.", "1.5"}));

    f.type(".");  // a second point
    f.type("-");
    f.type("e");
    QCOMPARE(f.entry->text(), QString("1.5"));
    QCOMPARE(f.variable.get(), QString("1.5"));
    QCOMPARE(f.seen.size(), 6);
}

void TestEntry::clearing_leaves_empty_text() {
    Fixture f("positive_decimal", "1.5");
    f.entry->end(false);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(f.entry, Qt::Key_Backspace);
    }
    QCOMPARE(f.entry->text(), QString());
    QCOMPARE(f.variable.get(), QString());

    // A deletion inside the text is checked on its result like any other edit.
    f.type("7.25");
    f.entry->setCursorPosition(1);
    QTest::keyClick(f.entry, Qt::Key_Delete);  // removes the point: "725"
    QCOMPARE(f.variable.get(), QString("725"));
}

void TestEntry::leading_minus_cannot_be_deleted() {
    Fixture f("negative_integer", "-");
    f.entry->end(false);
    QTest::keyClick(f.entry, Qt::Key_Backspace);
    QCOMPARE(f.entry->text(), QString("-"));
    f.type("0");  // -0 is refused
    QCOMPARE(f.entry->text(), QString("-"));
    f.type("12");
    QCOMPARE(f.variable.get(), QString("-12"));
    f.entry->setCursorPosition(1);
    QTest::keyClick(f.entry, Qt::Key_Backspace);  // would leave "12"
    QCOMPARE(f.variable.get(), QString("-12"));
}

void TestEntry::paste_is_one_edit_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    QTest::newRow("12.5 into empty") << ""
                                     << "12.5"
                                     << "12.5";
    QTest::newRow("1,5 refused as a whole") << ""
                                            << "1,5"
                                            << "";
    QTest::newRow("after a number, second point refused") << "3.1"
                                                          << "4.1"
                                                          << "3.1";
    QTest::newRow("after a number, digits") << "3."
                                            << "14"
                                            << "3.14";
    QTest::newRow("ending in one line feed") << ""
                                             << "12\n"
                                             << "12\n";
    QTest::newRow("ending in two line feeds") << ""
                                              << "12\n\n"
                                              << "";
    QTest::newRow("arabic-indic digits")
        << "" << QString::fromUtf8("\u0661\u0662") << QString::fromUtf8("\u0661\u0662");
}

void TestEntry::paste_is_one_edit() {
    QFETCH(QString, initial);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    Fixture f("positive_decimal", initial);
    f.entry->end(false);
    QGuiApplication::clipboard()->setText(clipboard);
    QSignalSpy edits(&f.variable, &TextVariable::changed);
    QTest::keyClick(f.entry, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.entry->text(), expected);
    QCOMPARE(f.variable.get(), expected);
    QCOMPARE(edits.size(), expected == initial ? 0 : 1);
    QCOMPARE(f.seen.size(), 2);  // the releases of V and of Control
}

void TestEntry::replacing_a_selection() {
    Fixture f("natural", "10");
    f.entry->selectAll();
    f.type("0");  // the would-be text "0" is refused: nothing changes
    QCOMPARE(f.entry->text(), QString("10"));
    f.entry->selectAll();
    f.type("7");
    QCOMPARE(f.variable.get(), QString("7"));
}

void TestEntry::command_runs_on_every_release_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text_after");

    QTest::newRow("refused letter") << int(Qt::Key_A) << "5";
    QTest::newRow("refused minus") << int(Qt::Key_Minus) << "5";
    QTest::newRow("shift") << int(Qt::Key_Shift) << "5";
    QTest::newRow("left arrow") << int(Qt::Key_Left) << "5";
    QTest::newRow("escape") << int(Qt::Key_Escape) << "5";
    QTest::newRow("admitted digit") << int(Qt::Key_2) << "52";
}

void TestEntry::command_runs_on_every_release() {
    QFETCH(int, key);
    QFETCH(QString, text_after);
    Fixture f("positive_decimal", "5");
    f.entry->end(false);
    QTest::keyClick(f.entry, static_cast<Qt::Key>(key));
    QCOMPARE(f.seen, QStringList{text_after});
}

void TestEntry::command_does_not_run_on_press() {
    Fixture f("positive_decimal");
    QTest::keyPress(f.entry, Qt::Key_1);
    QCOMPARE(f.entry->text(), QString("1"));  // the edit happens on the press...
    QVERIFY(f.seen.isEmpty());
    QTest::keyRelease(f.entry, Qt::Key_1);  // ...the command on the release
    QCOMPARE(f.seen, QStringList{"1"});
}

// Paste or undo from the context menu, a drop: no key is released, yet the command runs
// once for each accepted edit and sees the variable's new text; a refused edit runs nothing.
void TestEntry::edit_without_a_key_runs_the_command_once_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("given");  // pasted or dropped text
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("paste") << "3."
                           << "paste"
                           << "14" << QStringList{"3.14"};
    QTest::newRow("refused paste") << "3.1"
                                   << "paste"
                                   << "4.1" << QStringList{};
    QTest::newRow("paste of other digits") << ""
                                           << "paste" << QString::fromUtf8("\u0661\u0662")
                                           << QStringList{QString::fromUtf8("\u0661\u0662")};
    QTest::newRow("drop") << ""
                          << "drop"
                          << "7.5" << QStringList{"7.5"};
    QTest::newRow("refused drop") << "2"
                                  << "drop"
                                  << "x" << QStringList{};
    // After typing "1" (one release, one command): undo, then redo.
    QTest::newRow("undo") << ""
                          << "undo"
                          << "" << QStringList{"1", ""};
    QTest::newRow("undo, redo") << ""
                                << "redo"
                                << "" << QStringList{"1", "", "1"};
}

void TestEntry::edit_without_a_key_runs_the_command_once() {
    QFETCH(QString, initial);
    QFETCH(QString, how);
    QFETCH(QString, given);
    QFETCH(QStringList, seen);
    Fixture f("positive_decimal", initial);
    f.entry->end(false);
    if (how == "paste") {
        QGuiApplication::clipboard()->setText(given);
        f.entry->paste();  // what the context menu's Paste calls
    } else if (how == "drop") {
        QMimeData data;
        data.setText(given);
        // A drag entering the field and dropped on its end.
        const QPoint at(f.entry->width() - 5, f.entry->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.entry, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.entry, &drop);
    } else {
        f.type("1");
        f.entry->undo();  // the context menu's Undo
        if (how == "redo") {
            f.entry->redo();
        }
    }
    QCOMPARE(f.seen, seen);
    QCOMPARE(f.variable.get(), f.entry->text());
}

void TestEntry::follows_variable_set_elsewhere() {
    Fixture f("positive_decimal", "2.5");
    QCOMPARE(f.entry->text(), QString("2.5"));
    f.variable.set("8");
    QCOMPARE(f.entry->text(), QString("8"));
    QVERIFY(f.seen.isEmpty());  // setting the variable runs no command
    f.entry->end(false);
    f.type("1");
    QCOMPARE(f.variable.get(), QString("81"));
}

void TestEntry::foreign_text_does_not_switch_off_validation() {
    // Text that the pattern refuses, shown at creation and set later, is shown as it is; the
    // user's next edits are still checked.
    Fixture f("positive_decimal", "abc");
    QCOMPARE(f.entry->text(), QString("abc"));
    f.entry->end(false);
    f.type("x");
    QCOMPARE(f.entry->text(), QString("abc"));
    f.variable.set("-4");
    QCOMPARE(f.entry->text(), QString("-4"));
    f.type("y");
    QCOMPARE(f.variable.get(), QString("-4"));
}

void TestEntry::construction() {
    TextVariable v("1");
    QWidget w;
    auto* e = new Entry(&w, &v, [] {});
    QCOMPARE(e->entryType, QString("decimal"));
    QCOMPARE(e->variable, &v);
    QVERIFY(e->is_valid_input("-1.5"));
    QVERIFY(!e->is_valid_input("1.5-"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Entry(
                                                        &w, &v, [] {}, "number"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Entry(&w, nullptr, [] {}));
    QCOMPARE(w.findChildren<Entry*>().size(), 1);  // a failed construction leaves nothing
}

QTEST_MAIN(TestEntry)
#include "tst_entry.moc"
