// The appearance switch: off and dark at construction, flipped by clicks and by Space when
// it has the focus, with no label text, and drawn from the palette of the current mode.
#include <QApplication>
#include <QTest>

#include "gui/appearance.h"
#include "gui/widgets/switches.h"

using quorrin::AppearanceMode;
using quorrin::themeSwitch;

// Each test builds its own window and switch, but the appearance mode and the application palette
// belong to the whole process and outlive them. The tests therefore start from a known mode, let
// the constructor set dark, then send real mouse or key events and compare the switch's state with
// the global mode, palette or drawn pixels.
class TestSwitches : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this before every test function and every data row. Starting from Light means a
    // Dark reading later must come from the constructor, not from an earlier test.
    void init() { quorrin::set_appearance_mode(AppearanceMode::Light); }

    void starts_dark_with_the_defaults() {
        QWidget window;
        // Declared after its parent, so it is destroyed first and the window never tries to delete
        // a stack object.
        themeSwitch toggle(&window);
        // Creating the switch sets dark, whatever the mode before.
        QCOMPARE(quorrin::appearance_mode(), AppearanceMode::Dark);
        QVERIFY(!toggle.isLight);
        QVERIFY(!toggle.isChecked());
        QVERIFY(toggle.text().isEmpty());
        QVERIFY(!toggle.accessibleName().isEmpty());
        QCOMPARE(toggle.width, 15);
        QCOMPARE(toggle.height, 15);
        QCOMPARE(toggle.corner_radius, 7.5);
        QCOMPARE(toggle.switch_width, 30);
        QCOMPARE(toggle.switch_height, 15);
        QCOMPARE(toggle.font, QString("Arial Black"));
        QCOMPARE(toggle.fontsize, 15);
        // The widget holds the whole track.
        QVERIFY(toggle.sizeHint().width() >= toggle.switch_width);
        QVERIFY(toggle.sizeHint().height() >= toggle.switch_height);
    }

    void clicks_and_space_flip_the_mode_data() {
        QTest::addColumn<bool>("by_keyboard");
        QTest::newRow("mouse clicks") << false;
        QTest::newRow("Space with the focus") << true;
    }
    void clicks_and_space_flip_the_mode() {
        QFETCH(bool, by_keyboard);
        QWidget window;
        auto* toggle = new themeSwitch(&window);
        // The window has no layout to size its child, and mouseClick aims at the widget's centre.
        toggle->resize(toggle->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto flip = [&] {
            if (by_keyboard) {
                toggle->setFocus();
                QTest::keyClick(toggle, Qt::Key_Space);
            } else {
                QTest::mouseClick(toggle, Qt::LeftButton);
            }
        };
        // Read after construction, so this is the dark palette: the baseline for both flips.
        const QColor dark_window = QApplication::palette().color(QPalette::Window);
        flip();
        QVERIFY(toggle->isLight && toggle->isChecked());
        QCOMPARE(quorrin::appearance_mode(), AppearanceMode::Light);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() >
                dark_window.lightness());
        flip();
        QVERIFY(!toggle->isLight && !toggle->isChecked());
        QCOMPARE(quorrin::appearance_mode(), AppearanceMode::Dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), dark_window);
    }

    // The knob sits at the left end when off and at the right end when on.
    void knob_moves_with_the_state() {
        QWidget window;
        auto* toggle = new themeSwitch(&window);
        toggle->resize(toggle->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Counts knob-coloured pixels along the middle row and returns -1 if the left half has
        // more, otherwise 1, ties included. The colour is read on each call because a flip changes
        // the palette.
        const auto knob_side = [&] {
            const QImage shot = toggle->grab().toImage();
            const int y = shot.height() / 2;
            const QColor knob = QApplication::palette().color(QPalette::ButtonText);
            int left = 0;
            int right = 0;
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Allows for blended edges: a knob red of 200 accepts 177 to 223.
                const bool is_knob = std::abs(c.red() - knob.red()) < 24 &&
                                     std::abs(c.green() - knob.green()) < 24 &&
                                     std::abs(c.blue() - knob.blue()) < 24;
                (x < shot.width() / 2 ? left : right) += is_knob ? 1 : 0;
            }
            return left > right ? -1 : 1;
        };
        QCOMPARE(knob_side(), -1);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(knob_side(), 1);
    }
};

QTEST_MAIN(TestSwitches)
#include "tst_switches.moc"
