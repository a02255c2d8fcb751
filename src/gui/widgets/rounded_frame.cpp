#include "gui/widgets/rounded_frame.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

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

void RoundedFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(frame_colour(depth()));
    // Never more than half the shorter side, so a small frame stays a rounded pill.
    const QRectF area = rect();
    const double radius =
        std::max(0.0, std::min({corner_radius, area.width() / 2, area.height() / 2}));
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
