#include "plots/figure_canvas.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry.h"
#include "plots/opaque_paint_buffer.h"
#include "plots/plot_style.h"

namespace quorrin {

using plot_style::accent_blue;
using plot_style::dark_grey;
using plot_style::darkest_grey;

namespace {

// The figure background around the plot area and the plot area's background inside it,
// drawn first of all, after the layout is updated: two opaque fills that meet without
// overlapping, so every pixel is written once. While the canvas paints only a part of
// itself, only the rectangles of that part are filled, each under its own clip: under a
// clip of many rectangles Qt fills scanline by scanline, spread over its thread pool.
class BackgroundFill : public QCPLayerable {
  public:
    BackgroundFill(FigureCanvas* canvas, QCPAxisRect* area, const QBrush& around,
                   const QBrush& inside)
        : QCPLayerable(canvas, QStringLiteral("background")),
          canvas_(canvas),
          area_(area),
          around_(around),
          inside_(inside) {
        moveToLayer(layer(), /*prepend=*/true);
    }

  protected:
    // QCPLayer clips each element to its clip rectangle moved up by one pixel: one more
    // row here gives back the canvas' bottom row.
    QRect clipRect() const override { return mParentPlot->viewport().adjusted(0, 0, 0, 1); }
    void applyDefaultAntialiasingHint(QCPPainter*) const override {}
    void draw(QCPPainter* painter) override {
        const QRegion around = QRegion(mParentPlot->viewport()) - area_->rect();
        const QRegion* part = canvas_->partial_paint();
        if (part == nullptr) {
            for (const QRect& rect : around) {
                painter->fillRect(rect, around_);
            }
            painter->fillRect(area_->rect(), inside_);
            return;
        }
        fill_each(painter, around & *part, around_);
        fill_each(painter, QRegion(area_->rect()) & *part, inside_);
    }

  private:
    static void fill_each(QCPPainter* painter, const QRegion& region, const QBrush& brush) {
        for (const QRect& rect : region) {
            painter->setClipRect(rect);
            painter->fillRect(rect, brush);
        }
    }

    FigureCanvas* canvas_;
    QCPAxisRect* area_;
    QBrush around_;
    QBrush inside_;
};

}  // namespace

FigureCanvas::FigureCanvas(QWidget* parent) : QCustomPlot(parent) {
    setBackground(QBrush(dark_grey));
    QCPAxisRect* area = axisRect();
    area->setBackground(Qt::NoBrush);  // filled together with the figure background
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

    new BackgroundFill(this, area, QBrush(dark_grey), QBrush(darkest_grey));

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

    // Every replot renders into the buffer: from then on the canvas shows that picture, which
    // is no longer the one described part by part unless the replot only froze it.
    connect(this, &QCustomPlot::afterReplot, this, [this] {
        live_ = false;
        if (!freezing_) {
            shown_.reset();
        }
    });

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
    placed_area_ = QRect(left, top, side, side);
}

void FigureCanvas::lay_out() {
    if (axisRect()->rect() != placed_area_) {
        updateLayout();
    }
}

void FigureCanvas::freeze() {
    if (live_) {
        freezing_ = true;
        replot(QCustomPlot::rpQueuedRefresh);
        freezing_ = false;
    }
}

void FigureCanvas::refresh(bool now) {
    shown_.reset();
    live_ = true;
    if (now) {
        repaint();
    } else {
        update();
    }
}

QRegion FigureCanvas::refresh(const PictureParts& picture, bool now) {
    lay_out();
    const std::optional<QRegion> changed =
        shown_ ? changed_area(*shown_, picture) : std::optional<QRegion>();
    if (!changed) {
        refresh(now);
        shown_ = picture;
        return QRegion(rect());
    }
    shown_ = picture;
    const QRegion damage = *changed & rect();
    if (damage.isEmpty()) {
        return {};  // the same picture: the canvas, live or frozen, already shows it
    }
    live_ = true;
    const QRegion region = exact_region(damage);
    if (now) {
        repaint(region);
    } else {
        update(region);
    }
    return region;
}

namespace {

// Reads a layerable's clip rectangle, which QCPLayerable keeps protected.
struct ClipRectOf : QCPLayerable {
    static QRect of(const QCPLayerable* layerable) {
        return (layerable->*(&ClipRectOf::clipRect))();
    }
};

void add_corners(QRegion* region, const QRect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    for (const QPoint& corner :
         {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        *region += QRect(corner, QSize(1, 1));
    }
}

}  // namespace

QRegion FigureCanvas::exact_region(const QRegion& part) const {
    return (part & rect()) + anchor_pixels();
}

bool FigureCanvas::LabelOverhang::measures_the_same(const LabelOverhang& other) const {
    return axis == other.axis && ticker == other.ticker && tick_count == other.tick_count &&
           tick_step_strategy == other.tick_step_strategy && tick_origin == other.tick_origin &&
           range == other.range && locale == other.locale && format == other.format &&
           precision == other.precision && tick_font == other.tick_font &&
           label_font == other.label_font && label == other.label &&
           area_length == other.area_length;
}

int FigureCanvas::label_overhang(const QCPAxis* axis) const {
    const bool horizontal = axis->orientation() == Qt::Horizontal;
    const QRect area = axisRect()->rect();
    const QCPAxisTicker* ticker = axis->ticker().data();
    LabelOverhang asked{.axis = axis,
                        .ticker = ticker,
                        .tick_count = ticker->tickCount(),
                        .tick_step_strategy = static_cast<int>(ticker->tickStepStrategy()),
                        .tick_origin = ticker->tickOrigin(),
                        .range = axis->range(),
                        .locale = locale(),
                        .format = axis->numberFormat(),
                        .precision = axis->numberPrecision(),
                        .tick_font = axis->tickLabelFont(),
                        .label_font = axis->labelFont(),
                        .label = axis->label(),
                        .area_length = horizontal ? area.width() : area.height()};
    for (const LabelOverhang& known : label_overhangs_) {
        if (known.measures_the_same(asked)) {
            return known.pixels;
        }
    }
    const QFontMetrics tick_metrics(asked.tick_font);
    // The tick labels for the axis' range as QCustomPlot makes them: the axis keeps its own
    // list only while it shows tick labels.
    QVector<double> ticks;
    QVector<QString> texts;
    axis->ticker()->generate(asked.range, asked.locale,
                             asked.format.isEmpty() ? QChar('g') : asked.format.at(0),
                             asked.precision, ticks, nullptr, &texts);
    int beyond = tick_metrics.height();
    for (const QString& text : texts) {
        const QRect bounds = tick_metrics.boundingRect(text);
        beyond = std::max(beyond, (horizontal ? bounds.width() : bounds.height()) / 2);
    }
    const int label_length = QFontMetrics(asked.label_font).boundingRect(asked.label).width();
    asked.pixels = std::max(beyond, (label_length - asked.area_length) / 2);
    // One measurement kept per axis: the latest.
    label_overhangs_.erase(
        std::remove_if(label_overhangs_.begin(), label_overhangs_.end(),
                       [axis](const LabelOverhang& known) { return known.axis == axis; }),
        label_overhangs_.end());
    label_overhangs_.push_back(asked);
    return asked.pixels;
}

QRect FigureCanvas::label_area(const QCPAxis* axis) const {
    // Across the axis: from the outer ends of the tick marks and the padding before the tick
    // labels (less two pixels for antialiased text) out to the canvas edge. Along it: the
    // plot area's extent, and beyond its ends half the longest tick label (labels are
    // centred on ticks inside the range) or the overhang of a label longer than the plot
    // area, with a margin of a few pixels.
    const QRect area = axisRect()->rect();
    const int beyond = label_overhang(axis) + 4;
    const int from = axis->offset() + axis->tickLengthOut() + axis->tickLabelPadding() - 2;
    switch (axis->axisType()) {
        case QCPAxis::atLeft:
            return QRect(QPoint(0, area.top() - beyond),
                         QPoint(area.left() - from, area.bottom() + beyond));
        case QCPAxis::atRight:
            return QRect(QPoint(area.right() + from, area.top() - beyond),
                         QPoint(width() - 1, area.bottom() + beyond));
        case QCPAxis::atTop:
            return QRect(QPoint(area.left() - beyond, 0),
                         QPoint(area.right() + beyond, area.top() - from));
        case QCPAxis::atBottom:
            return QRect(QPoint(area.left() - beyond, area.bottom() + from),
                         QPoint(area.right() + beyond, height() - 1));
    }
    return rect();
}

QRegion FigureCanvas::tick_marks(const QCPAxis* axis) const {
    // A tick mark runs across the axis from tickLengthIn inside the plot area to
    // tickLengthOut outside it (both ends' pixels drawn), as wide as the tick pen; the base
    // line runs along the plot area's edge, as wide as its pen. Pixel p covers [p, p + 1).
    const QRect area = axisRect()->rect();
    const bool horizontal = axis->orientation() == Qt::Horizontal;
    const bool outward_up = axis->axisType() == QCPAxis::atTop;
    const bool outward_left = axis->axisType() == QCPAxis::atLeft;
    const int origin = [&] {
        switch (axis->axisType()) {
            case QCPAxis::atLeft:
                return area.left() - axis->offset();
            case QCPAxis::atRight:
                return area.right() + axis->offset();
            case QCPAxis::atTop:
                return area.top() - axis->offset();
            case QCPAxis::atBottom:
                break;
        }
        return area.bottom() + axis->offset();
    }();
    const QPen base = axis->basePen();
    const QPen tick = axis->tickPen();
    const bool hidden_by_base = axis->tickLengthIn() == 0 && base.style() == Qt::SolidLine &&
                                base.color() == tick.color() && base.color().alpha() == 255 &&
                                !antialiasedElements().testFlag(QCP::aeAxes);
    const int half_base = static_cast<int>(std::floor(base.widthF() / 2));
    // Across the axis, in pixels counted outward from the origin (one more at either end for
    // the top and right axes' pixel correction).
    const int from = hidden_by_base ? half_base : -axis->tickLengthIn() - 2;
    const int to = axis->tickLengthOut() + 2;
    const bool outward_negative = outward_up || outward_left;
    const int across_low = outward_negative ? origin - to : origin + from;
    const int across_high = outward_negative ? origin - from - 1 : origin + to;
    // Along the axis, about each tick's pixel position.
    QVector<double> ticks;
    axis->ticker()->generate(
        axis->range(), locale(),
        axis->numberFormat().isEmpty() ? QChar('g') : axis->numberFormat().at(0),
        axis->numberPrecision(), ticks, nullptr, nullptr);
    const double half_tick = tick.widthF() / 2 + 2;
    QRegion marks;
    for (double t : ticks) {
        const double at = axis->coordToPixel(t);
        if (!std::isfinite(at)) {
            return QRegion(rect());
        }
        const int low = static_cast<int>(std::floor(at - half_tick));
        const int high = static_cast<int>(std::ceil(at + half_tick));
        marks += horizontal ? QRect(QPoint(low, across_low), QPoint(high, across_high))
                            : QRect(QPoint(across_low, low), QPoint(across_high, high));
    }
    return marks & rect();
}

QRegion FigureCanvas::anchor_pixels() const {
    // Qt's rasterizer places an antialiased line by where it enters and leaves the bounding
    // rectangle of the clip it is drawn under, and snaps those points to its grid: the same
    // line drawn under a smaller clip can come out a shade different all along. Every element
    // is drawn under its clip rectangle (moved up a pixel, as QCPLayer does) intersected with
    // the paint region; a region holding the four corners of each of those rectangles leaves
    // each intersection's bounding rectangle as in a paint of the whole canvas.
    // Most elements share one of a few clip rectangles (the plot area, the canvas): each
    // distinct one is added once, region unions being the costly part.
    std::vector<QRect> clips{rect()};
    for (int i = 0; i < layerCount(); ++i) {
        for (const QCPLayerable* child : layer(i)->children()) {
            if (child->realVisibility()) {
                const QRect clip = ClipRectOf::of(child).translated(0, -1) & rect();
                if (std::find(clips.begin(), clips.end(), clip) == clips.end()) {
                    clips.push_back(clip);
                }
            }
        }
    }
    QRegion anchors;
    for (const QRect& clip : clips) {
        add_corners(&anchors, clip);
    }
    return anchors;
}

void FigureCanvas::paintEvent(QPaintEvent* event) {
    paint_picture(event);
    if (hasFocus()) {
        // Over the picture, along the canvas' edges, inside whatever this paint covers.
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent_blue);
        for (const QRect& edge : focus_frame()) {
            painter.drawRect(edge);
        }
    }
}

QRegion FigureCanvas::focus_frame() const {
    return QRegion(rect()) - QRegion(rect().adjusted(focus_frame_width, focus_frame_width,
                                                     -focus_frame_width, -focus_frame_width));
}

void FigureCanvas::focusInEvent(QFocusEvent* event) {
    QCustomPlot::focusInEvent(event);
    update(focus_frame());
}

void FigureCanvas::focusOutEvent(QFocusEvent* event) {
    QCustomPlot::focusOutEvent(event);
    update(focus_frame());
}

void FigureCanvas::paint_picture(QPaintEvent* event) {
    if (!qFuzzyCompare(mBufferDevicePixelRatio, devicePixelRatioF())) {
        shown_.reset();
        QCustomPlot::paintEvent(event);  // reallocates the buffer and replots
        return;
    }
    QCPPainter painter(this);
    if (!painter.isActive()) {
        return;
    }
    // A live canvas draws the plot straight onto the window: the picture would otherwise be
    // drawn into the buffer and then copied, a whole canvas of pixels more per redraw. Drawn
    // the same way as into the buffer, every layer in turn; the first element of all fills
    // the figure background.
    //
    // A part of the canvas is drawn so only when the region holds the anchor pixels (refresh()
    // adds them): then it comes out exactly as that part of a whole paint, and elements may
    // leave out what lies wholly outside it. Without them (an expose, or a region that a
    // widget above the canvas cuts) the plot is rendered into the buffer and the part copied.
    const QRegion& region = event->region();
    if (live_ && region == QRegion(rect())) {
        draw(&painter);
        return;
    }
    if (live_) {
        lay_out();
        const QRegion anchors = anchor_pixels();
        if ((region & anchors) == anchors) {
            // Tick labels and axis labels lying wholly outside the part are left out, hidden
            // while it is painted: they are the costliest text of the canvas; so are tick
            // marks lying wholly outside it (each is a wide line of its own). The axis lines
            // are drawn still.
            struct HiddenText {
                QCPAxis* axis;
                QString label;
                bool labels;
                bool ticks;
            };
            std::vector<HiddenText> hidden;
            for (QCPAxis* axis : axisRect()->axes()) {
                if (!axis->visible()) {
                    continue;
                }
                const bool labels_out = axis->tickLabels() && !region.intersects(label_area(axis));
                // Tick labels are drawn only with the ticks, and the axis label's place
                // follows theirs: the ticks are left out only with both, or on an axis
                // with neither.
                const bool ticks_out =
                    axis->ticks() &&
                    (labels_out || (!axis->tickLabels() && axis->label().isEmpty())) &&
                    !region.intersects(tick_marks(axis));
                if (labels_out || ticks_out) {
                    hidden.push_back({axis, axis->label(), labels_out, ticks_out});
                }
                if (labels_out) {
                    axis->setTickLabels(false);
                    axis->setLabel(QString());
                }
                if (ticks_out) {
                    axis->setTicks(false);
                }
            }
            partial_paint_ = &region;
            draw(&painter);
            partial_paint_ = nullptr;
            for (const HiddenText& h : hidden) {
                if (h.ticks) {
                    h.axis->setTicks(true);
                }
                if (h.labels) {
                    h.axis->setTickLabels(true);
                    h.axis->setLabel(h.label);
                }
            }
            return;
        }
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
    shown_.reset();
    place_plot_area(event->size());
    QCustomPlot::resizeEvent(event);
}

}  // namespace quorrin
