#include "gui/plots/figure_canvas.h"

#include <QPaintEvent>
#include <QResizeEvent>
#include <cmath>

#include "core/geometry.h"
#include "gui/plots/opaque_paint_buffer.h"

namespace quorrin {

namespace {

const QColor dark_grey(0x2b, 0x2b, 0x2b);
const QColor darkest_grey(0x24, 0x24, 0x24);

// The figure background around the plot area, drawn first of all, after the layout is
// updated: inside, the plot area's own opaque background covers every pixel, so filling
// the whole canvas would write most of its pixels twice.
class SurroundFill : public QCPLayerable {
  public:
    SurroundFill(QCustomPlot* plot, QCPAxisRect* area, const QBrush& brush)
        : QCPLayerable(plot, QStringLiteral("background")), area_(area), brush_(brush) {
        moveToLayer(layer(), /*prepend=*/true);
    }

  protected:
    // QCPLayer clips each element to its clip rectangle moved up by one pixel: one more
    // row here gives back the canvas' bottom row.
    QRect clipRect() const override { return mParentPlot->viewport().adjusted(0, 0, 0, 1); }
    void applyDefaultAntialiasingHint(QCPPainter*) const override {}
    void draw(QCPPainter* painter) override {
        const QRegion around = QRegion(mParentPlot->viewport()) - area_->rect();
        for (const QRect& rect : around) {
            painter->fillRect(rect, brush_);
        }
    }

  private:
    QCPAxisRect* area_;
    QBrush brush_;
};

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

    new SurroundFill(this, area, QBrush(dark_grey));

    // Created once: the outline of the zoom window sits here, under the curve and lines.
    addLayer(QStringLiteral("outline"), layer(QStringLiteral("main")), limBelow);
    outline_layer_ = layer(QStringLiteral("outline"));

    // Nothing is ever drawn on the overlay layer, but as a buffered layer it keeps a second
    // full-size paint buffer that every replot clears and every paint blends in. As a logical
    // layer it shares the one buffer of the others, which draws exactly the same.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    // That one buffer cleared to the opaque figure background instead of to transparent:
    // painting then copies it onto the window instead of filling the background and
    // blending the buffer over it.
    mPaintBuffers.clear();
    mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
        new OpaquePaintBuffer(viewport().size(), mBufferDevicePixelRatio, dark_grey)));

    // Every replot renders into the buffer: from then on the canvas shows that picture.
    connect(this, &QCustomPlot::afterReplot, this, [this] { live_ = false; });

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

void FigureCanvas::freeze() {
    if (live_) {
        replot(QCustomPlot::rpQueuedRefresh);
    }
}

void FigureCanvas::refresh(bool now) {
    live_ = true;
    if (now) {
        repaint();
    } else {
        update();
    }
}

void FigureCanvas::paintEvent(QPaintEvent* event) {
    if (!qFuzzyCompare(mBufferDevicePixelRatio, devicePixelRatioF())) {
        QCustomPlot::paintEvent(event);  // reallocates the buffer and replots
        return;
    }
    QCPPainter painter(this);
    if (!painter.isActive()) {
        return;
    }
    // A live canvas painted whole draws the plot straight onto the window: the picture
    // would otherwise be drawn into the buffer and then copied, a whole canvas of pixels
    // more per redraw. Drawn the same way as into the buffer, every layer in turn; the first
    // element of all fills the figure background. For a part of the canvas it is rendered
    // into the buffer first: drawn under a clip, antialiased lines crossing the clip's edge
    // can come out a shade different from the whole picture.
    const QRegion& region = event->region();
    if (live_ && region == QRegion(rect())) {
        draw(&painter);
        return;
    }
    if (live_) {
        render_to_buffer();
    }
    // The buffer is opaque and covers the whole canvas: no background to fill first.
    //
    // A widget lying over the canvas can make the paint region several rectangles. Under a
    // clip of many rectangles Qt leaves its fast path for copying whole rectangles and
    // spreads the work per scanline over its thread pool, whose wake-ups cost more than the
    // copy. Copying once per rectangle, clipped to it, keeps every pass on the fast path.
    for (const QRect& part : region) {
        if (region.rectCount() > 1) {
            painter.setClipRect(part);
        }
        for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : std::as_const(mPaintBuffers)) {
            buffer->draw(&painter);
        }
    }
}

void FigureCanvas::render_to_buffer() {
    // What replot() draws, without its repaint (replot() would schedule another paint):
    // every layer into the one buffer they share.
    setupPaintBuffers();
    const QSharedPointer<QCPAbstractPaintBuffer>& buffer = mPaintBuffers.first();
    QCPPainter* painter = buffer->startPainting();
    if (painter->isActive()) {
        draw(painter);
    }
    delete painter;
    buffer->donePainting();
    buffer->setInvalidated(false);
    live_ = false;
}

void FigureCanvas::resizeEvent(QResizeEvent* event) {
    place_plot_area(event->size());
    QCustomPlot::resizeEvent(event);
}

}  // namespace quorrin
