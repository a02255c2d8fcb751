#include "gui/widgets/rounded_frame.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "gui/appearance.h"

namespace quorrin {

RoundedFrame::RoundedFrame(QWidget* parent, double corner_radius)
    : QWidget(parent), corner_radius(corner_radius) {}

int RoundedFrame::depth() const {
    int depth = 1;
    for (const QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<const RoundedFrame*>(w) != nullptr) {
            ++depth;
        }
    }
    return depth;
}

void RoundedFrame::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor colour = frame_colour(depth());
    // Never more than half the shorter side, so a small frame stays a rounded pill.
    const QRectF area = rect();
    const double radius =
        std::max(0.0, std::min({corner_radius, area.width() / 2, area.height() / 2}));
    // Away from the corners every pixel of the frame is covered whole, and the antialiased
    // fill writes the plain colour there. A paint within that part (a label inside the frame
    // showing a new text) is filled so, without rasterizing the rounded outline.
    const int corner = static_cast<int>(std::ceil(radius)) + 1;
    const QRegion solid = QRegion(rect().adjusted(0, corner, 0, -corner)) +
                          QRegion(rect().adjusted(corner, 0, -corner, 0));
    if (colour.alpha() == 255 && (event->region() - solid).isEmpty()) {
        for (const QRect& part : event->region()) {
            painter.fillRect(part, colour);
        }
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(area, radius, radius);
}

void RoundedFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace quorrin
