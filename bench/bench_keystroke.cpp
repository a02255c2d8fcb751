// One keystroke's whole work in the full window, offscreen: a key release in "Velocity"
// runs calculate, which writes the outputs and rebuilds and repaints both plots before the
// release returns. Measured for a 30-row and a 1,350-row block, over 400 releases each,
// driven through Qt's event system; also calculate called directly.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "catalogue_workbooks.h"
#include "gui/app.h"
#include "gui/event_boundary.h"
#include "gui/resources.h"
#include "gui/widgets/entry.h"
#include "gui/widgets/variables.h"

namespace {

struct Figures {
    double median_ms;
    double p99_ms;
};

// Takes its own copy, so sorting leaves the caller's samples in order. There must be at least one
// sample, since an empty list has no element to index. With 400 samples the median is element 200,
// the upper of the two middle ones, and p99 is element 396.
Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

}  // namespace

int main(int argc, char** argv) {
    quorrin::QuorrinApplication application(argc, argv);
    QTemporaryDir dir;
    // QFile::copy does not create missing folders, so this one has to exist first.
    QDir().mkpath(dir.filePath("icons"));
    for (const char* icon :
         {"icons/BelmorthLOGODarksquare.ico", "icons/BelmorthLOGOsquareNobackgroundwhite.png"}) {
        QFile::copy(QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/" + icon, dir.filePath(icon));
    }
    // The order of the sizes fixes the propeller indexes used by the cases below: 0 has 30 rows, 1
    // has 1,350.
    bench::write_catalogue(dir.filePath("PROP_DATA.xlsx").toStdString(), {30, 1350});
    quorrin::CURRENT_DIR = dir.path().toStdString();

    quorrin::App window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not exposed\n");
        return 1;
    }
    // Picked by position among the window's Entry widgets, so adding or reordering entries there
    // can make this a different field.
    auto* velocity = window.findChildren<quorrin::Entry*>().at(1);
    velocity->setFocus();
    // With the cursor at the end, a typed 0 turns 25 into 250 and Backspace restores it.
    QTest::keyClick(velocity, Qt::Key_End);

    const int releases = 400;
    struct Case {
        const char* label;
        int propeller;
        double median_goal_ms;
        // Zero means that p99 is printed but not judged.
        double p99_goal_ms;
    };
    bool met = true;
    for (const Case c :
         {Case{"30-row block", 0, 5.0, 10.0}, Case{"1,350-row block", 1, 8.0, 0.0}}) {
        // The switch of propeller is calculated before timing starts, so no sample includes it.
        window.prop_index->set(c.propeller);
        window.calculate();
        std::vector<double> release_ms;
        std::vector<double> calculate_ms;
        QElapsedTimer timer;
        // The 20 extra rounds are an even number, so the text is back at its starting value when
        // recording begins.
        for (int i = 0; i < releases + 20; ++i) {
            // Typing a 0 and taking it away again: 25 <-> 250 m/s, two different results.
            const Qt::Key key = i % 2 == 0 ? Qt::Key_0 : Qt::Key_Backspace;
            // The press edits the text outside the timed span; only the release is measured.
            QTest::keyPress(velocity, key);
            timer.start();
            QTest::keyRelease(velocity, key);
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            // Restarted to time a direct calculation on the same text the release has just
            // handled.
            timer.start();
            window.calculate();
            const double calc_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            if (i >= 20) {  // warm-up
                release_ms.push_back(ms);
                calculate_ms.push_back(calc_ms);
            }
        }
        const Figures key = figures(release_ms);
        const Figures calc = figures(calculate_ms);
        std::printf(
            "keystroke %-16s release->repainted: median %.2f ms, p99 %.2f ms"
            "   calculate+renderings: median %.2f ms, p99 %.2f ms\n",
            c.label, key.median_ms, key.p99_ms, calc.median_ms, calc.p99_ms);
        // Only the release times are held to the goals, and one missed case fails the whole run.
        met = met && key.median_ms <= c.median_goal_ms &&
              (c.p99_goal_ms <= 0 || key.p99_ms <= c.p99_goal_ms);
    }
    std::printf("keystroke goals (median <= 5 ms, p99 <= 10 ms; 1,350 rows median <= 8 ms): %s\n",
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
