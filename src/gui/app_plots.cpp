// The two thrust-airspeed plots of the main window: the full plot (fig1) and the zoom
// plot (fig2). The drawing itself lives in plots/; App decides when and in what order.
#include "gui/app.h"
#include "gui/plots/figure_canvas.h"
#include "gui/plots/thrust_plots.h"
#include "gui/process_state.h"
#include "gui/widgets/grid_layout.h"

namespace quorrin {

void App::create_plot_window() {
    fig1 = canvas1 = new FigureCanvas(this);
    ax1 = fig1->axisRect();
    fig2 = canvas2 = new FigureCanvas(this);
    ax2 = fig2->axisRect();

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
    // is not finite stops it with a ValueError before the failing canvas is repainted.
    redraw_plots(fig1, fig2, OPERATING_STATE, closest_V, closest_T);
}

}  // namespace quorrin
