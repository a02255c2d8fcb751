// The plot work of one keystroke: clear both plots, rebuild the full plot and repaint it,
// rebuild the zoom plot and repaint it, for two 775 x 613 canvases in the lower two thirds
// of a 1550 x 920 window shown on the current platform (offscreen under the benchmark
// script). Over a 30-row and a 1,350-row curve; median and 99th percentile of single calls.

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gui/state/operating_state.h"
#include "plots/figure_canvas.h"
#include "plots/thrust_plots.h"

using namespace quorrin;

namespace {

// A catalogue-like curve in catalogue order: runs of rotational speed, airspeed rising from
// 2 m/s within each run while thrust falls to 0, so the line doubles back at every run.
OperatingState make_state(int runs, int points_per_run) {
    OperatingState s;
    s.T_design = 1;
    s.V_design = 25;
    for (int run = 0; run < runs; ++run) {
        const double peak = 3.0 + 3.0 * run / std::max(1, runs - 1);
        const double last_v = 25.0 + 15.0 * run / std::max(1, runs - 1);
        for (int i = 0; i < points_per_run; ++i) {
            const double v = 2 + (last_v - 2) * i / (points_per_run - 1);
            const double x = (v - 2) / (last_v - 2);
            s.VELOCITY.push_back(v);
            s.T.push_back(peak * (1 - x * x));
        }
    }
    return s;
}

double percentile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double rank = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double f = rank - static_cast<double>(below);
    return values[below] * (1 - f) + values[above] * f;
}

void run(const char* name, FigureCanvas* fig1, FigureCanvas* fig2, OperatingState s,
         double goal_median_ms, double goal_p99_ms) {
    constexpr int warm_up = 30;
    const int calls = qEnvironmentVariableIntValue("BENCH_CALLS") > 0
                          ? qEnvironmentVariableIntValue("BENCH_CALLS")
                          : 500;
    std::vector<double> ms;
    ms.reserve(calls);
    for (int i = 0; i < warm_up + calls; ++i) {
        // Typing in the thrust field: the design point moves a little with each key.
        s.T_design = 1.0 + 0.01 * (i % 7);
        const double closest_V = s.VELOCITY[static_cast<std::size_t>(i) % s.VELOCITY.size()];
        const double closest_T = s.T[static_cast<std::size_t>(i) % s.T.size()];
        const auto start = std::chrono::steady_clock::now();
        clear_plot(fig1);
        clear_plot(fig2);
        redraw_full_plot(fig1, s, closest_V, closest_T);
        redraw_zoom_plot(fig2, s, closest_V, closest_T);
        const auto end = std::chrono::steady_clock::now();
        if (i >= warm_up) {
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        // Let the window process what the repaints posted, as the event loop does between
        // keystrokes; not timed.
        QCoreApplication::processEvents();
    }
    const double median = percentile(ms, 0.5);
    const double p99 = percentile(ms, 0.99);
    std::printf("%-34s median %6.2f ms (goal %.0f)   p99 %6.2f ms", name, median, goal_median_ms,
                p99);
    if (goal_p99_ms > 0) {
        std::printf(" (goal %.0f)", goal_p99_ms);
    }
    std::printf("   over %d calls\n", calls);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1550, 920);
    auto* fig1 = new FigureCanvas(&window);
    auto* fig2 = new FigureCanvas(&window);
    fig1->setGeometry(0, 307, 775, 613);
    fig2->setGeometry(775, 307, 775, 613);
    draw_first_figure(fig1, true);
    draw_first_figure(fig2, false);
    window.show();
    QCoreApplication::processEvents();

    std::printf("bench_plots: clear + redraw + repaint of both plots (platform %s)\n",
                qPrintable(QGuiApplication::platformName()));
    run("30 rows (3 runs x 10)", fig1, fig2, make_state(3, 10), 4, 8);
    run("1,350 rows (27 runs x 50)", fig1, fig2, make_state(27, 50), 8, 0);
    return 0;
}
