// Keystrokes into the real program's Finder, measured from outside as a user runs it: the
// installed layout with a catalogue of 528 propellers and 309,000 points, `quorrin
// --finder` on a private X server of 1920x1080x24, a list of 1,000 motors chosen through
// the Finder's own file dialog (by keyboard), then xdotool typing "5" and BackSpace into
// Thrust (2.5 <-> 2.55 N at 15 m/s: every key a new answer of 528,000 pairs). Each key is
// sent alone and the program left to settle; its CPU time is that of the whole process
// (every thread, from /proc/PID/task/*/schedstat, in nanoseconds) from before the key to
// idle again: the answer, the table, the plot and their painting. Median of 50 keys a
// round (goal <= 16 ms).
//
//     bench_finder_x11 [program...]
// With programs given, measures each of them instead of the built one, their rounds
// interleaved so that drift in the machine's speed touches all of them alike; the goal is
// judged for each, and the exit status follows the last.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue_workbooks.h"
#include "e2e/x_session.h"
#include "median.h"
#include "motor_list.h"
#include "program_tree.h"

using quorrin::bench::median;

namespace {

constexpr int keys_per_round = 50;
constexpr double goal_ms = 16.0;

int rounds() {
    const int asked = qEnvironmentVariableIntValue("QUORRIN_BENCH_ROUNDS");
    return asked > 0 ? asked : 3;
}

// CPU time of every thread of the process so far, ns; -1 when it is gone.
long long cpu_ns(qint64 pid) {
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    if (!tasks.exists()) {
        return -1;
    }
    long long total = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream in(tasks.filePath(task + "/schedstat").toStdString());
        long long ns = 0;
        if (in >> ns) {
            total += ns;
        }
    }
    return total;
}

// Waits until the process has used less than 0.2 ms of CPU over 60 ms three times running:
// every queued event has been handled. Returns its CPU time then.
long long settled(qint64 pid) {
    long long last = cpu_ns(pid);
    for (int quiet = 0, tries = 0; quiet < 3 && tries < 1000; ++tries) {
        QThread::msleep(60);
        const long long now = cpu_ns(pid);
        quiet = now >= 0 && now - last < 200'000 ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

// The CPU milliseconds of each key; empty when the Finder could not be driven.
std::vector<double> type_once(const quorrin::e2e::XSession& x, const QString& program,
                              const QString& motors) {
    QProcessEnvironment env = x.environment();
    env.insert("XDG_RUNTIME_DIR", QDir::tempPath());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {"--finder"});
    std::vector<double> ms;
    const unsigned long finder = x.wait_for_window("Quorrin Finder", 60000);
    if (finder == 0) {
        process.kill();
        process.waitForFinished();
        return ms;
    }
    const QString id = QString::number(finder);
    x.xdotool({"windowfocus", "--sync", id});
    settled(process.processId());
    // Thrust holds the focus: 2.5 N at 15 m/s. Then "Motor list…" by its shortcut Alt+M,
    // pressed in the air choice before Thrust, where a build without the shortcut takes it
    // for nothing; in such a build by Tab (Thrust, Velocity, Density, the four size fields,
    // Name holds and the four motor fields lie before it). Its dialog, the list's path, and
    // back to Thrust (Alt+T, or back by Shift+Tab).
    x.xdotool({"key", "--delay", "20", "ctrl+a", "2", "period", "5", "Tab", "ctrl+a", "1", "5",
               "shift+Tab", "shift+Tab", "alt+m"});
    unsigned long dialog = x.wait_for_window("Motor list", 1500);
    const bool shortcuts = dialog != 0;
    if (!shortcuts) {
        QStringList keys = {"key", "--delay", "20"};
        for (int i = 0; i < 13; ++i) {
            keys << "Tab";
        }
        keys << "space";
        x.xdotool(keys);
        dialog = x.wait_for_window("Motor list", 20000);
    }
    if (dialog == 0) {
        process.kill();
        process.waitForFinished();
        return ms;
    }
    QThread::msleep(300);
    x.xdotool({"type", "--delay", "5", motors});
    x.xdotool({"key", "Return"});
    settled(process.processId());
    // Without a window manager nothing gives the focus back to the Finder.
    x.xdotool({"windowfocus", "--sync", id});
    QStringList back = {"key", "--delay", "20"};
    for (int i = 0; i < (shortcuts ? 0 : 12); ++i) {
        back << "shift+Tab";
    }
    if (shortcuts) {
        back << "alt+t";
    }
    back << "End";
    x.xdotool(back);
    settled(process.processId());

    for (int i = 0; i < keys_per_round; ++i) {
        const long long before = cpu_ns(process.processId());
        x.xdotool({"key", i % 2 == 0 ? "5" : "BackSpace"});
        const long long after = settled(process.processId());
        if (before < 0 || after < 0) {
            return {};
        }
        ms.push_back(static_cast<double>(after - before) / 1e6);
    }
    x.close_window(finder);
    const unsigned long main_window = x.wait_for_window("Quorrin", 2000);
    if (main_window != 0) {
        x.close_window(main_window);
    }
    quorrin::bench::end_program(process);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    quorrin::e2e::XSession x(1920, 1080);
    if (!x.ok()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString book = dir.filePath("catalogue_528x309k.xlsx");
    bench::write_catalogue(book.toStdString(), bench::catalogue_scale_blocks());
    const QString motors = dir.filePath("motors.csv");
    {
        QFile file(motors);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        file.write(QByteArray::fromStdString(quorrin::bench::motor_list_csv()));
    }
    const auto [programs, labels] =
        quorrin::bench::programs_to_measure(dir, argc, argv, QUORRIN_PROGRAM, book);

    std::vector<std::vector<double>> ms(static_cast<std::size_t>(programs.size()));
    for (int round = 0; round < rounds(); ++round) {
        for (qsizetype p = 0; p < programs.size(); ++p) {
            const std::vector<double> keys = type_once(x, programs[p], motors);
            if (keys.empty()) {
                std::fprintf(stderr, "the Finder of %s could not be driven\n",
                             qPrintable(labels[p]));
                return 1;
            }
            auto& all = ms[static_cast<std::size_t>(p)];
            all.insert(all.end(), keys.begin(), keys.end());
            std::printf("round %d: median %.2f ms   [%s]\n", round + 1, median(keys),
                        qPrintable(labels[p]));
            // Every key asks for half a million pairs: far more than an idle program spends.
            if (median(keys) < 3) {
                std::fprintf(stderr, "round %d: the keys seem not to reach Thrust   [%s]\n",
                             round + 1, qPrintable(labels[p]));
            }
        }
    }
    bool met = true;
    for (qsizetype p = 0; p < programs.size(); ++p) {
        const auto& all = ms[static_cast<std::size_t>(p)];
        const auto [lo, hi] = std::minmax_element(all.begin(), all.end());
        met = median(all) <= goal_ms;
        std::printf(
            "Finder keystroke on X, 528 propellers x 1,000 motors: whole-process CPU median "
            "%.2f ms (min %.2f, max %.2f, %zu keys)  (goal <= %.0f ms) %s   [%s]\n",
            median(all), *lo, *hi, all.size(), goal_ms, met ? "met" : "MISSED",
            qPrintable(labels[p]));
    }
    return met ? 0 : 1;
}
