#pragma once

#include <qcustomplot.h>

#include <QRegion>
#include <optional>
#include <vector>

#include "plots/picture_parts.h"

class QPaintEvent;
class QResizeEvent;

namespace quorrin {

// A figure and the canvas widget that shows it, in one: QCustomPlot is both the drawing
// surface and the widget. It holds exactly one plot area, axisRect(), whose rectangle is
// kept at square_plot_area() of the widget's size: its margins are set by hand (auto margins
// are off) at construction and on every resize.
//
// Fixed look: figure background dark_grey, plot area background darkest_grey, no legend,
// no title, no grid lines; plottables and items are clipped to the plot area. Besides
// QCustomPlot's own layers it has a layer, outline_layer(), directly below "main" for
// elements that must lie below every line and marker while being drawn after them.
// All layers share one paint buffer, which is opaque: the figure background cannot be
// changed or given a picture after construction.
class FigureCanvas : public QCustomPlot {
    Q_OBJECT
  public:
    explicit FigureCanvas(QWidget* parent = nullptr);

    // The layer for elements stacked below every line and marker of the plot area.
    QCPLayer* outline_layer() const { return outline_layer_; }

    // Recomputes the plot area's margins for the given widget size. Called by the
    // constructor and on every resize; the plot area is laid out at the next replot.
    void place_plot_area(const QSize& size);

    // A canvas shows either the picture of its last replot() (as QCustomPlot does), or, after
    // refresh(), its plot as it is at each paint. A canvas whose elements are about to change
    // without a refresh() to follow must be frozen first.

    // Keeps the picture shown now for the paints to come, until the next refresh(). Renders
    // the plot into the buffer when the canvas is live.
    void freeze();

    // Makes the canvas live and repaints it: at once (repaint()), or with the window's next
    // paint (update()).
    void refresh(bool now);

    // The same for a picture described part by part (its elements are in place): repaints
    // only where it differs from the picture shown now, when that was described too and
    // the fixed parts of both are the same; the whole canvas otherwise. Nothing is repainted
    // when the two are the same. Returns the region repainted or scheduled, empty for none.
    QRegion refresh(const PictureParts& picture, bool now);

    // Runs the layout now when the canvas was resized since it last ran, so that axis
    // coordinates map to the pixels the next paint will use.
    void lay_out();

    // What a paint of `part` of the live canvas covers so that it comes out exactly as that
    // part of a paint of the whole canvas: the part and a few anchor pixels (see
    // anchor_pixels()). refresh() with a picture repaints such regions.
    QRegion exact_region(const QRegion& part) const;

    // While the canvas paints only a part of itself straight onto the window, that part in
    // canvas coordinates; nullptr while it draws the whole picture. Elements may leave out
    // what lies wholly outside it.
    const QRegion* partial_paint() const { return partial_paint_; }

    // True when paints draw the plot as it is, false when they show the last replot.
    bool live() const { return live_; }

    // Where the tick labels and the label of an axis of the plot area can lie: a part paint
    // that does not reach there leaves them out.
    QRect label_area(const QCPAxis* axis) const;

    // Where the tick marks of an axis of the plot area show: a part paint that does not reach
    // there leaves them out. Drawn in the colour of an opaque base line without antialiasing,
    // what a tick mark covers of the base line leaves its pixels as they are: only the rest
    // counts.
    QRegion tick_marks(const QCPAxis* axis) const;

    // While the canvas has the keyboard focus a frame of this many pixels in accent blue
    // runs along its edges, over the picture; without the focus nothing of it is drawn.
    static constexpr int focus_frame_width = 3;
    QRegion focus_frame() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // The picture, as the paint of the region asks (see paintEvent).
    void paint_picture(QPaintEvent* event);

    // Renders the plot into the buffer as replot() does, without repainting, and freezes.
    void render_to_buffer();

    // Pixels that a paint of part of the canvas must include for every element to come out
    // as in a paint of the whole: see paintEvent.
    QRegion anchor_pixels() const;

    // How far the tick labels and the label of an axis reach beyond the plot area's ends
    // along it, in pixels (at least the tick labels' height). Measuring shapes the text of
    // every tick label, so each axis keeps its latest measurement with what it was measured
    // from (ticker, range, number format, locale, fonts, label, the plot area's length), and
    // measures again when any of that differs: the full plot keeps its ranges while only
    // the design point moves.
    int label_overhang(const QCPAxis* axis) const;
    struct LabelOverhang {
        const QCPAxis* axis = nullptr;
        const QCPAxisTicker* ticker = nullptr;
        int tick_count = 0;
        int tick_step_strategy = 0;
        double tick_origin = 0;
        QCPRange range;
        QLocale locale;
        QString format;
        int precision = 0;
        QFont tick_font;
        QFont label_font;
        QString label;
        int area_length = 0;
        int pixels = 0;
        bool measures_the_same(const LabelOverhang& other) const;
    };
    mutable std::vector<LabelOverhang> label_overhangs_;

    QCPLayer* outline_layer_ = nullptr;
    bool live_ = false;
    bool freezing_ = false;
    QRect placed_area_;
    // The picture on screen, when it was described part by part; reset by every whole
    // refresh, replot and resize.
    std::optional<PictureParts> shown_;
    const QRegion* partial_paint_ = nullptr;
};

}  // namespace quorrin
