// A long random stream of keystrokes, pastes, clicks and resizes against the whole window.
// After every event the design fields hold texts their pattern admits, the selector names a
// propeller of the list at a valid position, and the outputs equal an independent
// recomputation (or are unchanged when an input is not a number). Memory stays flat.
//
// Then the same for the Finder: random edits across all its fields (typed keys, pastes,
// texts that read and texts that do not, cleared fields), the hover switch (velocity 0),
// the choice of density or altitude, motor lists that read and one that does not, row
// selections and sorting. After every edit the marked fields are exactly those the texts'
// query refuses, and the table is the answer of a fresh core call for the same query (or,
// when a field is refused, the last table). Memory stays flat.
//
// QUORRIN_SOAK_EVENTS sets the length (default 4000, a run of well under a minute);
// QUORRIN_SOAK_FINDER_EDITS the Finder's (default 1500); QUORRIN_SOAK_SEED the seed.
#include <malloc.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <random>

#include "core/catalogue/prop_tables.h"
#include "gui/app.h"
#include "gui/finder/answer_model.h"
#include "gui/finder/finder_window.h"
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
long resident_kib(QWidget& window, QSize size = QSize(1550, 920)) {
    window.resize(size);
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

// Whether the answers hold the same rows: the shown rows' propellers and motors, in order,
// and the same sentence.
bool same_rows(const quorrin::selection::Answer& a, const quorrin::selection::Answer& b) {
    if (a.size() != b.size() || a.ordered() != b.ordered() ||
        quorrin::finder_announcement(a) != quorrin::finder_announcement(b)) {
        return false;
    }
    const std::size_t shown = std::min(a.ordered(), quorrin::AnswerModel::most_rows);
    for (std::size_t i = 0; i < shown; ++i) {
        if (a.row(i).propeller != b.row(i).propeller || a.row(i).motor != b.row(i).motor) {
            return false;
        }
    }
    return true;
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

    // A text the field reads (most of the time a sensible one, so that answers come).
    QString good_text(quorrin::FinderField f) {
        using F = quorrin::FinderField;
        switch (f) {
            case F::thrust:
                return QStringList{"2", "1.5", "0.8", "4"}[pick(4)];
            case F::velocity:
                return QStringList{"15", "10", "0", "25"}[pick(4)];
            case F::density:
                return QStringList{"1.225", "1.1", "0.9"}[pick(3)];
            case F::altitude:
                return QStringList{"0", "500", "2000"}[pick(3)];
            case F::temperature:
                return QStringList{"15", "-10", "35"}[pick(3)];
            case F::diameter_min:
            case F::diameter_max:
                return QStringList{"5", "8", "10", "12"}[pick(4)];
            case F::pitch_min:
            case F::pitch_max:
                return QStringList{"3", "5", "8"}[pick(3)];
            case F::name:
                return QStringList{"x", "5", "E", "sf", "zz"}[pick(5)];
            case F::kv:
                return QStringList{"1000", "700", "2300"}[pick(3)];
            case F::rm:
                return QStringList{"0.1", "0.05"}[pick(2)];
            case F::i0:
                return QStringList{"0.5", "1"}[pick(2)];
            case F::imax:
                return QStringList{"20", "8"}[pick(2)];
            case F::cells:
                return QStringList{"3", "4", "6"}[pick(3)];
            case F::capacity:
                return QStringList{"2200", "1000"}[pick(2)];
            case F::cell_resistance:
                return QStringList{"0.01", "0.005"}[pick(2)];
            case F::esc_efficiency:
                return QStringList{"0.95", "0.9"}[pick(2)];
            case F::max_extrapolation:
                return QStringList{"0.1", "0.3"}[pick(2)];
            case F::max_tip_mach:
                return QStringList{"0.7", "0.9"}[pick(2)];
            case F::rotors:
                return QStringList{"1", "4", "6"}[pick(3)];
            case F::mass:
                return QStringList{"1", "2.5"}[pick(2)];
        }
        return {};
    }

    // One random edit of the Finder, as a user makes them. A refused field is mended now
    // and then (given a text it reads, or cleared where it may be empty), as a user does,
    // so that the stream keeps reaching answers.
    void edit_finder(quorrin::FinderWindow& finder, const QStringList& lists) {
        using F = quorrin::FinderField;
        const auto f = static_cast<F>(pick(static_cast<int>(quorrin::finder_field_count)));
        QTableView& view = *finder.table();
        const int kind = pick(22);
        if (kind < 6) {
            type_into(finder.field(f));
        } else if (kind < 8) {
            finder.field(f)->setText(good_text(f));
        } else if (kind == 8) {
            finder.field(f)->setText(random_text());
        } else if (kind == 9) {
            finder.field(f)->clear();
        } else if (kind == 10) {
            // The hover switch: velocity 0 asks for the hover, any other for the design.
            finder.field(F::velocity)->setText(pick(2) ? "0" : "15");
        } else if (kind == 11) {
            finder.air_choice()->setCurrentIndex(pick(2));
        } else if (kind == 12) {
            const int which = pick(static_cast<int>(lists.size()) + 1);
            if (which == lists.size()) {
                finder.clear_motor_list();
            } else {
                finder.load_motor_list(lists[which]);
            }
        } else if (kind == 13 || kind == 14) {
            // A whole motor, or a battery, given or taken away at once.
            const std::vector<F> group =
                kind == 13 ? std::vector<F>{F::kv, F::rm, F::i0, F::imax}
                           : std::vector<F>{F::cells, F::capacity, F::cell_resistance};
            const bool give = pick(2) == 0;
            for (const F g : group) {
                finder.field(g)->setText(give ? good_text(g) : QString());
            }
        } else if (kind == 15) {
            // Rows selected by mouse, extended with Shift or Control, all, or none.
            const int rows = view.model()->rowCount();
            const int how = pick(4);
            if (rows > 0 && how < 2) {
                const QRect cell = view.visualRect(view.model()->index(pick(rows), 1));
                if (cell.isValid()) {
                    QTest::mouseClick(view.viewport(), Qt::LeftButton,
                                      how ? Qt::ControlModifier : Qt::NoModifier, cell.center());
                }
            } else if (how == 2) {
                view.setFocus();
                QTest::keyClick(&view, pick(2) ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier);
            } else {
                view.setFocus();
                QTest::keyClick(
                    &view, Qt::Key_A,
                    pick(2) ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            }
        } else if (kind == 16) {
            const int columns = view.model()->columnCount();
            if (columns > 0) {
                view.horizontalHeader()->setSortIndicator(
                    pick(columns), pick(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
            }
        } else if (kind == 17) {
            finder.resize(900 + pick(700), 700 + pick(400));
            QCoreApplication::processEvents();
        } else {
            // Every marked field mended: a text it reads where one is needed, else emptied
            // (a thrust refused beside a mass is mended by emptying the mass).
            for (std::size_t g = 0; g < quorrin::finder_field_count; ++g) {
                const auto field = static_cast<F>(g);
                QLineEdit* edit = finder.field(field);
                if (edit->styleSheet().isEmpty()) {
                    continue;
                }
                if (field == F::thrust && !finder.field(F::mass)->text().isEmpty()) {
                    finder.field(F::mass)->clear();
                    continue;
                }
                const bool needed = field == F::thrust || field == F::velocity ||
                                    field == F::density || field == F::altitude;
                edit->setText(needed ? good_text(field) : QString());
            }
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

    void finder_random_edits() {
        const int edits = qEnvironmentVariableIntValue("QUORRIN_SOAK_FINDER_EDITS") > 0
                              ? qEnvironmentVariableIntValue("QUORRIN_SOAK_FINDER_EDITS")
                              : 1500;
        random_.seed(static_cast<unsigned>(qEnvironmentVariableIntValue("QUORRIN_SOAK_SEED")));
        const std::string book = std::string(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx";
        quorrin::FinderWindow finder(quorrin::read_prop_tables(book, {}), book, {});
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));
        finder.set_design_point("2", "15", "1.225");

        // Two lists that read and one that does not.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QList<QByteArray> contents{
            "name,kv,rm,i0,max_current\nA,1000,0.1,0.5,\nB,700,0.08,0.4,15\n",
            "name,kv,rm,i0,max_current\nC,2300,0.05,1,30\n",
            "name,kv\nD,1000\n",
        };
        QStringList lists;
        for (qsizetype i = 0; i < contents.size(); ++i) {
            lists.append(dir.filePath(QString("motors%1.csv").arg(i)));
            QFile file(lists.back());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents[i]);
        }

        const QSize size(1400, 960);
        int answered = 0;  // edits after which the texts gave a query
        int hover = 0;
        int with_motors = 0;
        int selected = 0;
        long rss_after_warmup = 0;
        for (int edit = 0; edit < edits; ++edit) {
            const quorrin::selection::Answer* before = finder.answer();
            edit_finder(finder, lists);

            quorrin::FinderTexts texts;
            for (std::size_t f = 0; f < quorrin::finder_field_count; ++f) {
                texts.text[f] =
                    finder.field(static_cast<quorrin::FinderField>(f))->text().toStdU16String();
            }
            texts.altitude = finder.air_choice()->currentIndex() == 1;
            texts.motor_list = finder.motor_list();
            const quorrin::FinderQuery asked =
                quorrin::finder_query(texts, quorrin::AnswerModel::most_rows);
            // The fields marked are those refused, each with its reason.
            for (std::size_t f = 0; f < quorrin::finder_field_count; ++f) {
                QLineEdit* field = finder.field(static_cast<quorrin::FinderField>(f));
                const auto problem = std::find_if(asked.problems.begin(), asked.problems.end(),
                                                  [&](const quorrin::FieldProblem& p) {
                                                      return static_cast<std::size_t>(p.field) == f;
                                                  });
                if (problem == asked.problems.end()) {
                    QVERIFY2(field->styleSheet().isEmpty(), qPrintable(field->objectName()));
                } else {
                    QCOMPARE(field->accessibleDescription(),
                             QString::fromStdString(problem->reason));
                }
            }
            QVERIFY(finder.answer() != nullptr);
            if (asked.ok()) {
                ++answered;
                hover += finder.answer()->order() == quorrin::selection::Order::hover;
                with_motors += finder.answer()->with_motors();
                selected += finder.table()->selectionModel()->hasSelection();
                // The table is the core's answer to the same query.
                const quorrin::selection::Answer fresh =
                    quorrin::selection::answer(finder.answer()->catalogue(), asked.query);
                QVERIFY2(same_rows(*finder.answer(), fresh),
                         qPrintable(QString::fromStdString(quorrin::finder_announcement(fresh))));
                QCOMPARE(
                    finder.model()->rowCount(),
                    static_cast<int>(std::min(fresh.ordered(), quorrin::AnswerModel::most_rows)));
            } else {
                QCOMPARE(finder.answer(), before);
            }
            // The plot draws the selected rows' propellers, or the best rows without any.
            QVERIFY(finder.plotted().size() <= quorrin::selection::most_candidates);
            if (!finder.table()->selectionModel()->hasSelection()) {
                QCOMPARE(finder.plotted().size(), finder.answer()->candidates().size());
            }

            if (edit == 499)
                rss_after_warmup = resident_kib(finder, size);
            if (edit % 500 == 499 && qEnvironmentVariableIsSet("QUORRIN_SOAK_TRACE")) {
                qInfo("after %d edits: %ld KiB resident, %zu KiB live heap", edit + 1,
                      resident_kib(finder, size), mallinfo2().uordblks / 1024);
            }
        }
        qInfo("%d of %d edits gave an answer: %d at hover, %d with motors, %d with rows selected",
              answered, edits, hover, with_motors, selected);
        // The stream reaches every kind of answer, not only refused fields.
        QVERIFY(answered > edits / 4);
        QVERIFY(hover > 0 && hover < answered);
        QVERIFY(with_motors > 0 && with_motors < answered);
        QVERIFY(selected > 0);
#if defined(__SANITIZE_ADDRESS__) || QUORRIN_CLANG_ASAN
        rss_after_warmup = 0;
#endif
        if (rss_after_warmup > 0) {
            const long growth = resident_kib(finder, size) - rss_after_warmup;
            qInfo("resident memory after %d Finder edits: %ld KiB more than after 500", edits,
                  growth);
            // 10,000 edits grew it by under 300 KiB here (the line edits' undo history and
            // Qt's caches); a leak on the edit path of a few kilobytes an edit (an answer, a
            // plot item, a model row) breaks this even in the suite's shorter run.
            QVERIFY2(growth < 2 * 1024, qPrintable(QString("grew by %1 KiB").arg(growth)));
        }
    }
};

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
