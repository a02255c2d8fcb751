#include "gui/result_announcer.h"

#include <QAccessible>
#include <QPointer>

#include "gui/widgets/accessible_events.h"

namespace quorrin {

ResultAnnouncer::ResultAnnouncer(QWidget* parent) : QWidget(parent) {
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until the first message, so that showing the window announces nothing.
    hide();
}

void ResultAnnouncer::announce(const QString& message) {
    if (!assistive_technology_listens()) {
        return;
    }
    QPointer<ResultAnnouncer> self(this);
    after_held_events([self, message] {
        if (self) {
            self->tell(message);
        }
    });
}

void ResultAnnouncer::hint(const QString& message) {
    if (!assistive_technology_listens()) {
        return;
    }
    const auto now = clock();
    const auto last = hinted_.constFind(message);
    if (last != hinted_.cend() && now - *last < std::chrono::seconds(1)) {
        return;
    }
    hinted_.insert(message, now);
    announce(message);
}

void ResultAnnouncer::tell(const QString& message) {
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
