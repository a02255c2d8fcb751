#include "gui/result_announcer.h"

namespace quorrin {

ResultAnnouncer::ResultAnnouncer(QWidget* parent) : QWidget(parent) {
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until the first message, so that showing the window announces nothing.
    hide();
}

void ResultAnnouncer::announce(const QString& message) {
    setAccessibleName(message);
    hide();
    show();
}

}  // namespace quorrin
