// Start-up of the real program, from launch to its first frame on a private X server: the
// shipped catalogue, and one of full manufacturer scale (528 propellers, 309,000 point
// rows). The first frame counts as drawn when the full plot's area shows its background.
// Peak resident memory is read from the running process before it is closed.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "catalogue_workbooks.h"
#include "e2e/x_session.h"
#include "program_tree.h"

namespace {

struct Sample {
    double seconds = -1;
    long peak = -1;
};

Sample start_once(const quorrin::e2e::XSession& x, const QString& program) {
    QProcessEnvironment env = x.environment();
    env.insert("XDG_RUNTIME_DIR", QDir::tempPath());
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    Sample sample;
    const unsigned long window = x.wait_for_window("Quorrin", 20000);
    if (window == 0) {
        return sample;
    }
    // The full plot's area: the lower left quarter holds it near its middle.
    const QColor background("#242424");
    while (timer.elapsed() < 20000) {
        const QImage shot = x.grab_region(window, QRect(300, 500, 8, 8));
        if (!shot.isNull() && shot.pixelColor(4, 4) == background) {
            sample.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            break;
        }
        QThread::usleep(500);
    }
    sample.peak = quorrin::bench::peak_kib(process.processId());
    x.close_window(window);
    process.waitForFinished(20000);
    return sample;
}

}  // namespace

int main() {
    quorrin::e2e::XSession x(1920, 1080);
    if (!x.ok()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString big = dir.filePath("big.xlsx");
    bench::write_catalogue(big.toStdString(), bench::catalogue_scale_blocks());

    struct Case {
        const char* label;
        QString program;
        double goal_s;
        long goal_kib;
    };
    const Case cases[] = {
        {"shipped catalogue",
         quorrin::bench::install_tree(dir, "shipped", QUORRIN_PROGRAM,
                                      quorrin::bench::shipped_workbook()),
         0.3, 80 * 1024},
        {"309,000-row catalogue", quorrin::bench::install_tree(dir, "big", QUORRIN_PROGRAM, big),
         1.2, 200 * 1024},
    };
    bool met = true;
    for (const Case& c : cases) {
        std::vector<double> seconds;
        std::vector<long> peaks;
        start_once(x, c.program);  // warm the file cache
        for (int run = 0; run < 9; ++run) {
            const Sample s = start_once(x, c.program);
            if (s.seconds < 0) {
                std::fprintf(stderr, "%s: no first frame\n", c.label);
                return 1;
            }
            seconds.push_back(s.seconds);
            peaks.push_back(s.peak);
        }
        std::sort(seconds.begin(), seconds.end());
        std::sort(peaks.begin(), peaks.end());
        const double median = seconds[seconds.size() / 2];
        const long peak = peaks[peaks.size() / 2];
        std::printf(
            "start-up %-22s first frame: median %.3f s (min %.3f, max %.3f), peak memory %.1f MB\n",
            c.label, median, seconds.front(), seconds.back(), peak / 1024.0);
        met = met && median <= c.goal_s && peak <= c.goal_kib;
    }
    std::printf("start-up goals (0.3 s / 80 MB; 1.2 s / 200 MB): %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
