#pragma once

#include <QWidget>

namespace quorrin {

// Tells screen readers the new results after a change, politely and without moving the
// focus. It is an invisible notification (no area, never painted, never focused) that
// appears anew, to assistive technology, with each message: Orca speaks a notification when it
// appears, whatever has the focus, after what it is already saying. (Orca ignores name changes of
// labels that are not focused, and Qt 6.4 has no announcement event of its own.)
class ResultAnnouncer : public QWidget {
    Q_OBJECT
  public:
    explicit ResultAnnouncer(QWidget* parent);

    void announce(const QString& message);

  signals:
    // After each message has been handed to assistive technology.
    void announced(const QString& message);
};

}  // namespace quorrin
