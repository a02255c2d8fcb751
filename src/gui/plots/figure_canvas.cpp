#include "gui/plots/figure_canvas.h"

#include <QResizeEvent>
#include <cmath>

#include "core/geometry.h"

namespace quorrin {

namespace {

const QColor dark_grey(0x2b, 0x2b, 0x2b);
const QColor darkest_grey(0x24, 0x24, 0x24);

}  // namespace

FigureCanvas::FigureCanvas(QWidget* parent) : QCustomPlot(parent) {
    setBackground(QBrush(dark_grey));
    QCPAxisRect* area = axisRect();
    area->setBackground(QBrush(darkest_grey));
    area->setAutoMargins(QCP::msNone);
    area->setMinimumMargins(QMargins());
    plotLayout()->setMargins(QMargins());
    legend->setVisible(false);
    for (QCPAxis* axis : area->axes()) {
        axis->grid()->setVisible(false);
        axis->grid()->setSubGridVisible(false);
    }

    // Lines as separate segments rather than one polyline: Qt strokes a wide antialiased
    // polyline about forty times slower, which a curve of a thousand rows makes visible.
    setPlottingHint(QCP::phFastPolylines, true);

    // Created once: the outline of the zoom window sits here, under the curve and lines.
    addLayer(QStringLiteral("outline"), layer(QStringLiteral("main")), limBelow);
    outline_layer_ = layer(QStringLiteral("outline"));

    // A widget that is never shown gets no resize event: lay out for the size it has now.
    place_plot_area(size());
}

void FigureCanvas::place_plot_area(const QSize& size) {
    const RectF square = square_plot_area(size.width(), size.height());
    // Whole pixels, keeping the square: the right and bottom margins take the remainder.
    const int left = static_cast<int>(std::lround(square.left));
    const int top = static_cast<int>(std::lround(square.top));
    const int side = static_cast<int>(std::lround(square.width));
    axisRect()->setMargins(
        QMargins(left, top, size.width() - left - side, size.height() - top - side));
}

void FigureCanvas::resizeEvent(QResizeEvent* event) {
    place_plot_area(event->size());
    QCustomPlot::resizeEvent(event);
}

}  // namespace quorrin
