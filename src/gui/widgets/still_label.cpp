#include "gui/widgets/still_label.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace quorrin {

void StillLabel::paintEvent(QPaintEvent* event) {
    const bool fresh = !picture_.isNull() && picture_text_ == text() && picture_size_ == size() &&
                       picture_ratio_ == devicePixelRatioF();
    if (taking_ || !fresh) {
        QLabel::paintEvent(event);
        // A widget cannot be grabbed from within its own paint: the picture is taken once
        // this paint is over.
        if (!taking_ && !picture_pending_) {
            picture_pending_ = true;
            QTimer::singleShot(0, this, &StillLabel::take_picture);
        }
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void StillLabel::take_picture() {
    picture_pending_ = false;
    // grab() paints the label as the window does, its style-sheet background first.
    taking_ = true;
    picture_ = grab();
    taking_ = false;
    picture_text_ = text();
    picture_size_ = size();
    picture_ratio_ = devicePixelRatioF();
}

void StillLabel::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::StyleChange:
        case QEvent::EnabledChange:
            picture_ = QPixmap();
            break;
        default:
            break;
    }
    QLabel::changeEvent(event);
}

}  // namespace quorrin
