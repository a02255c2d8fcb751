#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

namespace quorrin {

// Tells screen readers what changed, politely and without moving the focus: new results, a
// refused keystroke, the end of the propeller list. It is an invisible notification (no area,
// never painted, never focused) that appears anew, to assistive technology, with each message:
// Orca speaks a notification when it appears, whatever has the focus. (Orca ignores name
// changes of labels that are not focused, and Qt 6.4 has no announcement event of its own.)
//
// Nothing is done while no assistive technology listens (assistive_technology_listens()).
// A message given while a field's text events are held (accessible_events.h) is told after
// them, so that it follows what the field says.
class ResultAnnouncer : public QWidget {
    Q_OBJECT
  public:
    explicit ResultAnnouncer(QWidget* parent);

    void announce(const QString& message);

    // A hint such as a refusal: announced unless the same hint was announced less than a
    // second ago, so that a key held down or typed again at once is not told over and over.
    void hint(const QString& message);

    // The clock hints are timed by; a test may give its own.
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;

  signals:
    // After each message has been handed to assistive technology.
    void announced(const QString& message);

  private:
    void tell(const QString& message);

    QHash<QString, std::chrono::steady_clock::time_point> hinted_;
};

}  // namespace quorrin
