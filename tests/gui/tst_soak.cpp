// A long random stream of keystrokes, pastes, clicks and resizes against the whole window.
// After every event the design fields hold texts their pattern admits, the selector names a
// propeller of the list at a valid position, and the outputs equal an independent
// recomputation (or are unchanged when an input is not a number). Memory stays flat.
//
// QUORRIN_SOAK_EVENTS sets the length (default 4000, a run of well under a minute);
// QUORRIN_SOAK_SEED the seed.
#include <malloc.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <fstream>
#include <random>

#include "gui/app.h"
#include "gui/process_state.h"
#include "gui/quorrin_frames/frames.h"
#include "gui/resources.h"
#include "gui/widgets/entry.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/switches.h"
#include "gui/widgets/variables.h"
#include "reference_model.h"

// GCC announces AddressSanitizer by __SANITIZE_ADDRESS__, clang by __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORRIN_CLANG_ASAN 1
#endif
#endif
#ifndef QUORRIN_CLANG_ASAN
#define QUORRIN_CLANG_ASAN 0
#endif

namespace {

long resident_kib_now() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// Resident memory in a comparable state: the window at its default size, pending events
// done, Qt's bounded pixmap cache (style drawings per widget size, up to 10 MB) emptied and
// freed heap returned, so that buffers and caches sized by the window do not count.
long resident_kib(QWidget& window) {
    window.resize(1550, 920);
    QCoreApplication::processEvents();
    QPixmapCache::clear();
    malloc_trim(0);
    return resident_kib_now();
}

// Reads a design text the way a user means it: digits of any script, one point, one final
// line feed ignored. Nothing when it is not a number.
std::optional<double> meant_number(QString text) {
    if (text.endsWith('\n'))
        text.chop(1);
    std::string ascii;
    bool digit = false;
    for (const QChar c : text) {
        if (c == '.') {
            ascii += '.';
        } else if (c.isDigit()) {
            ascii += static_cast<char>('0' + c.digitValue());
            digit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    return std::strtod(ascii.c_str(), nullptr);
}

const QString digits_ascii = "0123456789";
const QString digits_arabic_indic = QString::fromUtf8("٠١٢٣٤٥٦٧٨٩");

}  // namespace

class TestSoak : public QObject {
    Q_OBJECT

    std::mt19937 random_{0};
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    QString random_text() {
        static const QString alphabet = digits_ascii + digits_arabic_indic + "..--abcXyz ,e+";
        QString text;
        const int length = pick(8);
        for (int i = 0; i < length; ++i)
            text += alphabet[pick(alphabet.size())];
        if (pick(3) == 0)
            text += '\n';
        return text;
    }

    void type_into(QLineEdit* field) {
        field->setFocus();
        switch (pick(12)) {
            case 0: {
                // A digit of another script, as a keyboard layout delivers it: a key event
                // that carries the character as its text.
                const QString digit(digits_arabic_indic[pick(10)]);
                QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, digit, Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, digit, Qt::NoModifier);
                break;
            }
            case 1:
                QTest::keyClick(field, '.');
                break;
            case 2:
                QTest::keyClick(field, Qt::Key_Minus);
                break;
            case 3:
                QTest::keyClick(field, static_cast<char>('a' + pick(26)));
                break;
            case 4:
                QTest::keyClick(field, Qt::Key_Backspace);
                break;
            case 5:
                QTest::keyClick(field, Qt::Key_Delete);
                break;
            case 6:
                QTest::keyClick(field, pick(2) ? Qt::Key_Left : Qt::Key_Right);
                break;
            case 7:
                QTest::keyClick(field, pick(2) ? Qt::Key_Up : Qt::Key_Down);
                break;
            case 8:
                QTest::keyClick(field, Qt::Key_Shift);
                break;
            case 9:
                QGuiApplication::clipboard()->setText(random_text());
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                break;
            case 10:
                QTest::keyClick(field, Qt::Key_Home);
                break;
            default:
                QTest::keyClick(field, static_cast<char>('0' + pick(10)));
                break;
        }
    }

  private slots:
    void random_events() {
        const int events = qEnvironmentVariableIntValue("QUORRIN_SOAK_EVENTS") > 0
                               ? qEnvironmentVariableIntValue("QUORRIN_SOAK_EVENTS")
                               : 4000;
        random_.seed(static_cast<unsigned>(qEnvironmentVariableIntValue("QUORRIN_SOAK_SEED")));

        quorrin::CURRENT_DIR = QUORRIN_SHIPPED_RESOURCE_DIR;
        quorrin::App app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));

        const QList<quorrin::Entry*> design = app.findChildren<quorrin::Entry*>();
        QCOMPARE(design.size(), 3);
        QLineEdit* selector = app.propFrame->spinBox->EntryField;
        const QList<QPushButton*> steps = app.propFrame->findChildren<QPushButton*>();
        QCOMPARE(steps.size(), 2);
        auto* appearance = app.findChild<quorrin::themeSwitch*>();
        QVERIFY(appearance != nullptr);
        const QRegularExpression admitted("^\\d*\\.?\\d*$",
                                          QRegularExpression::UseUnicodePropertiesOption);

        QStringList shown = {app.closest_EFF->get(), app.closest_RPM->get(),
                             app.closest_TORQUE->get()};
        long rss_after_warmup = 0;
        for (int event = 0; event < events; ++event) {
            const int kind = pick(20);
            if (kind < 13) {
                type_into(design[pick(3)]);
            } else if (kind < 16) {
                type_into(selector);
            } else if (kind < 18) {
                QTest::mouseClick(steps[pick(2)], Qt::LeftButton);
            } else if (kind == 18) {
                QTest::mouseClick(appearance, Qt::LeftButton);
            } else {
                app.resize(1550 + pick(500), 920 + pick(300));
                QCoreApplication::processEvents();
            }

            for (quorrin::Entry* field : design) {
                QVERIFY2(admitted.match(field->text()).hasMatch(), qPrintable(field->text()));
                QCOMPARE(field->text(), field->variable->get());
            }
            const int p = app.prop_index->get();
            QVERIFY(p >= 0 && p < app.prop_list.size());
            QCOMPARE(selector->text(), app.prop_list.at(p));

            const QStringList now = {app.closest_EFF->get(), app.closest_RPM->get(),
                                     app.closest_TORQUE->get()};
            const auto thrust = meant_number(app.Thrust_design->get());
            const auto velocity = meant_number(app.Velocity_design->get());
            const auto density = meant_number(app.Density_design->get());
            std::optional<reference::Result> want;
            if (thrust && velocity && density) {
                want = reference::closest(quorrin::PROP_TABLES, static_cast<std::size_t>(p),
                                          *thrust, *velocity, *density);
            }
            if (want) {
                QCOMPARE(now, QStringList({QString::fromStdString(want->efficiency),
                                           QString::fromStdString(want->rpm),
                                           QString::fromStdString(want->torque)}));
            } else {
                QCOMPARE(now, shown);
            }
            shown = now;
            if (event == 999)
                rss_after_warmup = resident_kib(app);
            if (event % 1000 == 999 && qEnvironmentVariableIsSet("QUORRIN_SOAK_TRACE")) {
                const long rss = resident_kib(app);
                qInfo("after %d events: %ld KiB resident, %zu KiB live heap", event + 1, rss,
                      mallinfo2().uordblks / 1024);
            }
        }
#if defined(__SANITIZE_ADDRESS__) || QUORRIN_CLANG_ASAN
        // AddressSanitizer holds freed memory back in quarantine: resident memory says
        // nothing about leaks there (its own leak checker does).
        rss_after_warmup = 0;
#endif
        if (rss_after_warmup > 0) {
            const long growth = resident_kib(app) - rss_after_warmup;
            qInfo("resident memory after %d events: %ld KiB more than after 1,000", events, growth);
            // Within a few MB: 100,000 events grew it by 6 to 7 MB here. What stays held is
            // Qt's (style-cache keys for ever new widget sizes, font glyph caches, the line
            // edits' undo history), none of it allocated by our code; a leak of ours on the
            // keystroke path (a curve, a plot item: hundreds of bytes an event) breaks this.
            QVERIFY2(growth < 8 * 1024, qPrintable(QString("grew by %1 KiB").arg(growth)));
        }
    }
};

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
