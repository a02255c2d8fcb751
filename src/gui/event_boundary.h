#pragma once

#include <QApplication>
#include <exception>

namespace quorrin {

// Writes the error report of an error that nothing absorbed to standard error. The one
// place where reports are written, for failures at start-up and in event callbacks alike.
void report_error(const std::exception& error);

// The application object. Every event enters our code through notify, so this is the one
// boundary where an error raised in a callback (a key release, a click, a resize) is
// reported, after which the event loop goes on.
class QuorrinApplication : public QApplication {
  public:
    QuorrinApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quorrin
