// The two thrust-airspeed plots of the main window: the full plot (fig1) and the zoom
// plot (fig2). The drawing itself lives in plots/; App decides when and in what order.
#include "gui/accessibility.h"
#include "gui/app.h"
#include "gui/process_state.h"
#include "gui/state/plot_description.h"
#include "gui/widgets/grid_layout.h"
#include "plots/figure_canvas.h"
#include "plots/thrust_plots.h"

namespace quorrin {

namespace {

// What a redrawn plot shows, for its accessible description.
PlotView shown_view(const FigureCanvas* fig, const OperatingState& s, double closest_V,
                    double closest_T) {
    const auto from = [](const QCPAxis* axis) {
        return axis->rangeReversed() ? axis->range().upper : axis->range().lower;
    };
    const auto to = [](const QCPAxis* axis) {
        return axis->rangeReversed() ? axis->range().lower : axis->range().upper;
    };
    return {.airspeed_from = from(fig->xAxis),
            .airspeed_to = to(fig->xAxis),
            .thrust_from = from(fig->yAxis),
            .thrust_to = to(fig->yAxis),
            .design_V = s.V_design,
            .design_T = s.T_design,
            .closest_V = closest_V,
            .closest_T = closest_T};
}

}  // namespace

void App::create_plot_window() {
    fig1 = canvas1 = new FigureCanvas(this);
    ax1 = fig1->axisRect();
    fig2 = canvas2 = new FigureCanvas(this);
    ax2 = fig2->axisRect();
    canvas1->setAccessibleName("Full plot of thrust against airspeed");
    canvas2->setAccessibleName("Zoom plot of thrust against airspeed");
    plot_speech1_ = new PlotSpeech(canvas1);
    plot_speech2_ = new PlotSpeech(canvas2);
    // Tab reaches the plots, so that a screen reader reads their descriptions in turn; a
    // click leaves the focus where it is.
    canvas1->setFocusPolicy(Qt::TabFocus);
    canvas2->setFocusPolicy(Qt::TabFocus);

    draw_first_figure(fig1, /*white_horizontal_label=*/true);
    canvas1->replot(QCustomPlot::rpImmediateRefresh);
    grid_->addWidget(
        canvas1,
        GridCell{.row = 1, .column = 0, .rowspan = 2, .columnspan = 4, .sticky = sticky::nsew});

    draw_first_figure(fig2, /*white_horizontal_label=*/false);
    grid_->addWidget(
        canvas2,
        GridCell{.row = 1, .column = 4, .rowspan = 2, .columnspan = 4, .sticky = sticky::nsew});
    canvas2->replot(QCustomPlot::rpImmediateRefresh);
}

void App::update_plot() {
    // Full plot first, then the zoom plot, both repainted together at the end; a limit that
    // is not finite stops it with a ValueError before the failing canvas is repainted. Each
    // canvas's accessible description (what a screen reader says of the plot) follows the
    // picture it shows: the full plot's is renewed as soon as that plot is built, so a
    // failing zoom plot leaves the full plot redrawn and described. What is shown is kept;
    // it is put into words only when a screen reader asks.
    redraw_plots(fig1, fig2, OPERATING_STATE, closest_V, closest_T, [this] {
        plot_speech1_->view = shown_view(fig1, OPERATING_STATE, closest_V, closest_T);
    });
    plot_speech2_->view = shown_view(fig2, OPERATING_STATE, closest_V, closest_T);
}

}  // namespace quorrin
