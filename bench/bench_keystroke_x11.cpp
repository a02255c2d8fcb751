// Keystrokes into the real program, measured from outside as a user runs it: the installed
// layout (bin/quorrin beside share/quorrin with the shipped catalogue) on a private X server
// of 1920x1080x24, xdotool typing "5" and BackSpace 300 times each into "Velocity" with no
// delay, and the CPU time of the whole process (every thread: utime + stime from
// /proc/PID/stat) before and after, divided by the number of key releases. The main
// thread's share is shown beside it: the rest is Qt's worker threads and their wake-ups.
// Cases: the default propeller, and the largest block of the shipped catalogue.
//
//     bench_keystroke_x11 [program...]
// With programs given, measures each of them instead of the built one, their rounds
// interleaved so that drift in the machine's speed touches all of them alike; the goals are
// judged for each, and the exit status follows the last.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "e2e/x_session.h"
#include "median.h"
#include "program_tree.h"

using quorrin::bench::median;

namespace {

constexpr int pairs = 300;  // "5" then BackSpace: 25 <-> 255 m/s, two different results
constexpr int releases = 2 * pairs;
// QUORRIN_BENCH_ROUNDS sets another count, for a quick look (the medians of fewer rounds
// drift more).
int rounds() {
    const int asked = qEnvironmentVariableIntValue("QUORRIN_BENCH_ROUNDS");
    return asked > 0 ? asked : 7;
}

// utime + stime in clock ticks of the process (all threads) or of one of its threads.
long cpu_ticks(const std::string& stat_path) {
    std::ifstream in(stat_path);
    std::string line;
    std::getline(in, line);
    // The command name in parentheses may hold spaces: fields are counted after it.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size()) {
        return -1;
    }
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long utime = -1;
    long stime = -1;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) {
            utime = std::stol(field);
        } else if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

struct Ticks {
    long process = -1;
    long main_thread = -1;
};

Ticks ticks_of(qint64 pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    return {cpu_ticks(base + "/stat"), cpu_ticks(base + "/task/" + std::to_string(pid) + "/stat")};
}

// Waits until the process has used no CPU for a while: every queued key has been handled.
Ticks settled(qint64 pid) {
    Ticks last = ticks_of(pid);
    for (int quiet = 0, tries = 0; quiet < 3 && tries < 600; ++tries) {
        QThread::msleep(100);
        const Ticks now = ticks_of(pid);
        quiet = now.process == last.process ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

// The index of the propeller with the most point rows in the shipped catalogue.
int largest_block() {
    const quorrin::PropTables tables = quorrin::read_prop_tables(
        std::string(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx", [] {});
    int largest = 0;
    double rows = -1;
    for (std::size_t p = 0; p < tables.STARTNUM.size() && p < tables.ENDNUM.size(); ++p) {
        const double n = tables.ENDNUM.values[p] - tables.STARTNUM.values[p] + 1;
        if (n > rows) {
            rows = n;
            largest = static_cast<int>(p);
        }
    }
    return largest;
}

// CPU milliseconds per key release, whole process and main thread; negative on failure.
struct Sample {
    double process_ms = -1;
    double main_ms = -1;
};

Sample type_once(const quorrin::e2e::XSession& x, const QString& program, int propeller) {
    QProcessEnvironment env = x.environment();
    env.insert("XDG_RUNTIME_DIR", QDir::tempPath());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {});
    Sample sample;
    const unsigned long window = x.wait_for_window("Quorrin", 20000);
    if (window == 0) {
        process.kill();
        process.waitForFinished();
        return sample;
    }
    const QString id = QString::number(window);
    x.xdotool({"windowfocus", "--sync", id});
    settled(process.processId());
    // Right after start the focus is in the propeller selector: Down steps through the
    // propellers; then back through the focus chain to "Velocity" (selector field, Density,
    // Velocity) and to the end of its text.
    QStringList keys = {"key", "--delay", "0"};
    for (int i = 0; i < propeller; ++i) {
        keys << "Down";
    }
    keys << "shift+Tab"
         << "shift+Tab"
         << "End";
    x.xdotool(keys);
    const Ticks before = settled(process.processId());

    QStringList typing = {"key", "--delay", "0"};
    for (int i = 0; i < pairs; ++i) {
        typing << "5"
               << "BackSpace";
    }
    const bool typed = x.xdotool(typing);
    const Ticks after = settled(process.processId());
    if (typed && before.process >= 0 && after.process >= 0) {
        const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
        sample.process_ms =
            static_cast<double>(after.process - before.process) * tick_ms / releases;
        sample.main_ms =
            static_cast<double>(after.main_thread - before.main_thread) * tick_ms / releases;
    }
    x.close_window(window);
    quorrin::bench::end_program(process);
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    quorrin::e2e::XSession x(1920, 1080);
    if (!x.ok()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    QTemporaryDir dir;
    const auto [programs, labels] = quorrin::bench::programs_to_measure(
        dir, argc, argv, QUORRIN_PROGRAM, quorrin::bench::shipped_workbook());

    struct Case {
        const char* label;
        int propeller;
        double goal_ms;
    };
    const Case cases[] = {{"default propeller", 0, 1.5},
                          {"largest shipped block", largest_block(), 2.0}};
    // Each program's verdict; the exit status is the last one's (the new build of OLD NEW).
    std::vector<bool> met(static_cast<std::size_t>(programs.size()), true);
    for (const Case& c : cases) {
        std::vector<std::vector<double>> process_ms(programs.size());
        std::vector<std::vector<double>> main_ms(programs.size());
        for (int round = 0; round < rounds(); ++round) {
            for (qsizetype p = 0; p < programs.size(); ++p) {
                const Sample s = type_once(x, programs[p], c.propeller);
                if (s.process_ms < 0) {
                    std::fprintf(stderr, "%s: the typing could not be measured\n", c.label);
                    return 1;
                }
                process_ms[p].push_back(s.process_ms);
                main_ms[p].push_back(s.main_ms);
            }
        }
        for (qsizetype p = 0; p < programs.size(); ++p) {
            const auto [lo, hi] = std::minmax_element(process_ms[p].begin(), process_ms[p].end());
            std::printf(
                "keystroke on X %-22s whole-process CPU per release: median %.2f ms (min %.2f, "
                "max %.2f), main thread %.2f ms   [%s]\n",
                c.label, median(process_ms[p]), *lo, *hi, median(main_ms[p]),
                qPrintable(labels[p]));
            met[static_cast<std::size_t>(p)] =
                met[static_cast<std::size_t>(p)] && median(process_ms[p]) <= c.goal_ms;
        }
    }
    for (qsizetype p = 0; p < programs.size(); ++p) {
        std::printf(
            "keystroke on X goals (default propeller <= 1.5 ms, largest block <= 2.0 ms): %s   "
            "[%s]\n",
            met[static_cast<std::size_t>(p)] ? "met" : "MISSED", qPrintable(labels[p]));
    }
    return met.back() ? 0 : 1;
}
