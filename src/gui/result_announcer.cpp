#include "gui/result_announcer.h"

#include <QAccessible>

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
    if (isHidden()) {
        show();  // tells assistive technology that it appears
    } else if (QAccessible::isActive()) {
        // Later messages tell it the same without hiding and showing the widget again: that
        // would lay out the whole window anew at every keystroke.
        QAccessibleEvent appears(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&appears);
    }
    emit announced(message);
}

}  // namespace quorrin
