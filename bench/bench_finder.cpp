// A keystroke in the Finder's Thrust field with the 528-propeller, 309,000-point catalogue
// and a 1,000-motor list, offscreen: the edit recomputes the answer (every pair ranked),
// refills the table and rebuilds the design plot before it returns. CPU time of the whole
// process per keystroke, median of 50 (goal <= 16 ms, one frame at 60 Hz); the answer alone
// for comparison.
#include <time.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue_workbooks.h"
#include "core/catalogue/importers/motor_list.h"
#include "core/catalogue/prop_tables.h"
#include "gui/finder/finder_window.h"
#include "gui/state/finder_inputs.h"
#include "median.h"
#include "motor_list.h"

namespace {

// Waiting does not advance this clock, while work on other threads does, so the difference of two
// readings is the computing done in between and not the time that passed.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Declared before the Finder, so it is destroyed after it: the workbook and motor list stay on
    // disk for as long as the window exists.
    QTemporaryDir dir;
    const std::string book = dir.filePath("catalogue_528x309k.xlsx").toStdString();
    bench::write_catalogue(book, bench::catalogue_scale_blocks());
    const QString motors = dir.filePath("motors.csv");
    {
        // The block ends the file's life here, which flushes and closes it before the Finder opens
        // the same path.
        QFile file(motors);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        file.write(QByteArray::fromStdString(quorrin::bench::motor_list_csv()));
    }

    quorrin::FinderWindow finder(quorrin::read_prop_tables(book, {}), book, {});
    finder.show();
    if (!QTest::qWaitForWindowExposed(&finder)) {
        std::fprintf(stderr, "the Finder was not exposed\n");
        return 1;
    }
    finder.set_design_point("2", "15", "1.2");
    finder.load_motor_list(motors);
    // 528 propellers times 1,000 motors gives 528,000 pairs. A shorter answer would make the
    // keystrokes look cheaper than they are, so the run stops instead.
    if (finder.answer() == nullptr || finder.answer()->size() != 528000) {
        std::fprintf(stderr, "the Finder did not rank the 528,000 pairs\n");
        return 1;
    }
    QLineEdit* thrust = finder.field(quorrin::FinderField::thrust);
    // These are the states of the field while 2.5 is typed after a 2 and deleted again, including
    // the unfinished number "2.".
    const std::vector<QString> texts{"2", "2.", "2.5", "2.", "2"};
    std::vector<double> keystroke;
    for (int i = 0; i < 55; ++i) {
        const QString& text = texts[static_cast<std::size_t>(i) % texts.size()];
        const double t0 = cpu_seconds();
        thrust->setText(text);
        // Repaints asked for by the edit wait in the event queue. Handling them inside the timed
        // span charges them to this key and not to the next one.
        QApplication::processEvents();
        const double t1 = cpu_seconds();
        // The first five edits, one full pass through the texts, are warm-up; 55 - 5 leaves the 50
        // samples.
        if (i >= 5) {
            keystroke.push_back(t1 - t0);
        }
    }
    // The answer alone, as the keystroke asks it.
    quorrin::FinderTexts fields;
    fields[quorrin::FinderField::thrust] = u"2.5";
    fields[quorrin::FinderField::velocity] = u"15";
    fields[quorrin::FinderField::density] = u"1.2";
    fields.motor_list = quorrin::read_motor_list(motors.toStdString());
    const quorrin::FinderQuery asked = quorrin::finder_query(fields, 200);
    // Built once ahead of the loop, so reading the workbook stays out of the timings.
    const quorrin::selection::Catalogue catalogue =
        quorrin::selection::catalogue_of(quorrin::read_prop_tables(book, {}));
    std::vector<double> answering;
    for (int i = 0; i < 20; ++i) {
        const double t0 = cpu_seconds();
        (void)quorrin::selection::answer(catalogue, asked.query);
        answering.push_back(cpu_seconds() - t0);
    }
    const double median_ms = quorrin::bench::median(keystroke) * 1e3;
    std::printf("the answer alone                CPU median %.2f ms\n",
                quorrin::bench::median(answering) * 1e3);
    std::printf("bench_finder: 528 propellers x 1,000 motors, 50 keystrokes in Thrust\n");
    std::printf("keystroke (answer, table, plot) CPU median %.2f ms  (goal <= 16 ms) %s\n",
                median_ms, median_ms <= 16 ? "met" : "MISSED");
    // Only the keystroke median decides the exit status; the time of the answer alone is printed
    // for comparison.
    return median_ms <= 16 ? 0 : 1;
}
