// Start-up of the real program from exec to its window being mapped (the X server's
// MapNotify, waited for without polling) on a private X server, for the shipped catalogue
// and for catalogues of manufacturer scale (528 propellers, 309,287 point rows) written by
// libxlsxwriter and by openpyxl; with the peak resident memory of each start, and the
// time openpyxl itself takes to read the same eight columns, given as a ratio.
//
//   bench_window_mapped [other-quorrin]
//
// With the path of another build's program, both are started in turn, run by run, so that
// the two sets of figures come from the same conditions.
#include <QDir>
#include <QElapsedTimer>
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
#include "program_tree.h"

// Xlib last: its macros (Bool, Status) would break the Qt headers.
#include <X11/Xlib.h>
#include <poll.h>

using quorrin::bench::median;

namespace {

constexpr int runs = 5;
const char* const openpyxl_script = QUORRIN_BENCH_SOURCE_DIR "/openpyxl_catalogue.py";

struct Sample {
    double seconds = -1;
    long peak = -1;
};

// Starts program and waits for a top-level window of it to be mapped: the root window's
// substructure events are selected before the start, so the MapNotify cannot be missed.
Sample start_once(const quorrin::e2e::XSession& x, const QString& program) {
    Display* display = XOpenDisplay(x.display_name().toLocal8Bit().constData());
    if (display == nullptr) {
        return {};
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    QProcessEnvironment env = x.environment();
    env.insert("XDG_RUNTIME_DIR", QDir::tempPath());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    Sample sample;
    Window mapped = 0;
    while (mapped == 0 && timer.elapsed() < 30000) {
        while (mapped == 0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root &&
                !event.xmap.override_redirect) {
                sample.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
                mapped = event.xmap.window;
            }
        }
        if (mapped == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 100);
        }
    }
    XCloseDisplay(display);
    if (mapped != 0) {
        // The peak once the first frames are drawn, not only up to the mapping.
        QThread::msleep(300);
        sample.peak = quorrin::bench::peak_kib(process.processId());
        x.close_window(mapped);
    }
    quorrin::bench::end_program(process);
    return sample;
}

// Seconds openpyxl takes to read column A of the eight sheets; negative when it cannot.
double openpyxl_read(const QString& workbook) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(openpyxl_script, {"read", workbook});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        return -1;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    quorrin::e2e::XSession x(1920, 1080);
    if (!x.ok()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    QTemporaryDir dir;
    struct Book {
        const char* label;
        QString path;
        bool large;
    };
    std::vector<Book> books = {
        {"shipped", QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx", false}};
    const QString by_xlsxwriter = dir.filePath("libxlsxwriter.xlsx");
    bench::write_catalogue(by_xlsxwriter.toStdString(), bench::catalogue_scale_blocks());
    books.push_back({"libxlsxwriter, 309,287 rows", by_xlsxwriter, true});
    const QString by_openpyxl = dir.filePath("openpyxl.xlsx");
    if (QProcess::execute(openpyxl_script, {"write", by_openpyxl}) == 0) {
        books.push_back({"openpyxl, 309,287 rows", by_openpyxl, true});
    } else {
        std::fprintf(stderr, "openpyxl is not available: its catalogue is left out\n");
    }

    struct Program {
        const char* label;
        QString path;
    };
    std::vector<Program> programs = {{"this build", QUORRIN_PROGRAM}};
    if (argc > 1) {
        programs.push_back({"other build", argv[1]});
    }
    // samples[program][book]
    std::vector<std::vector<std::vector<Sample>>> samples(
        programs.size(), std::vector<std::vector<Sample>>(books.size()));
    std::vector<std::vector<QString>> trees(programs.size());
    for (std::size_t p = 0; p < programs.size(); ++p) {
        for (std::size_t b = 0; b < books.size(); ++b) {
            trees[p].push_back(quorrin::bench::install_tree(dir, QString("p%1b%2").arg(p).arg(b),
                                                            programs[p].path, books[b].path));
            start_once(x, trees[p][b]);  // warm the file cache
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t b = 0; b < books.size(); ++b) {
            for (std::size_t p = 0; p < programs.size(); ++p) {
                const Sample s = start_once(x, trees[p][b]);
                if (s.seconds < 0) {
                    std::fprintf(stderr, "%s, %s: no window\n", programs[p].label, books[b].label);
                    return 1;
                }
                samples[p][b].push_back(s);
            }
        }
    }

    bool met = true;
    for (std::size_t b = 0; b < books.size(); ++b) {
        const double reference = books[b].large ? openpyxl_read(books[b].path) : -1;
        for (std::size_t p = 0; p < programs.size(); ++p) {
            std::vector<double> seconds;
            std::vector<double> peaks;
            for (const Sample& s : samples[p][b]) {
                seconds.push_back(s.seconds);
                peaks.push_back(static_cast<double>(s.peak) / 1024.0);
            }
            const double m = median(seconds);
            const double peak = *std::max_element(peaks.begin(), peaks.end());
            std::printf(
                "window mapped, %-11s %-28s median %.3f s (min %.3f, max %.3f), "
                "peak memory %.1f MB",
                programs[p].label, books[b].label, m,
                *std::min_element(seconds.begin(), seconds.end()),
                *std::max_element(seconds.begin(), seconds.end()), peak);
            if (reference > 0) {
                std::printf("; openpyxl reads it in %.2f s, %.0f times as long", reference,
                            reference / m);
            }
            std::printf("\n");
            if (p == 0) {
                met = met && m <= (books[b].large ? 0.25 : 0.1) && (!books[b].large || peak <= 100);
            }
        }
    }
    std::printf("window-mapped goals (shipped 0.1 s; 309,287 rows 0.25 s and 100 MB): %s\n",
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
