#include "gui/widgets/logo_canvas.h"

#include <QPainter>
#include <QResizeEvent>

namespace quorrin {

namespace {
const QColor canvas_background("#2b2b2b");
}

LogoCanvas::LogoCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Deliberately not marked opaque, though it paints every pixel: Qt cuts the area of an
    // opaque widget out of what lies below it, and the full plot under the logo would then
    // be painted as several rectangles, much slower than one. This way the plot is painted
    // whole and the logo, small, over it.
}

void LogoCanvas::show_image(const QPixmap& image, QPoint centre) {
    image_ = image;
    centre_ = centre;
    update();
}

void LogoCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), canvas_background);
    if (!image_.isNull()) {
        const QSize size = image_.deviceIndependentSize().toSize();
        painter.drawPixmap(centre_.x() - size.width() / 2, centre_.y() - size.height() / 2, image_);
    }
}

void LogoCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit configured(event->size().width(), event->size().height());
}

}  // namespace quorrin
