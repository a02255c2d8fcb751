#pragma once

#include <QObject>
#include <QPointer>

namespace quorrin {

class App;
class FinderWindow;

// The main window's way to the Finder: Ctrl+F opens it with the main window's design point
// (one Finder; Ctrl+F again raises it), and a row chosen in it steps the main window's
// propeller selector there, so that its results and plots follow. Nothing of the main
// window changes until the Finder is opened.
class FinderOpener : public QObject {
    Q_OBJECT
  public:
    explicit FinderOpener(App& app);

    // Opens the Finder beside the main window, or raises it when it is open.
    FinderWindow* open();
    FinderWindow* finder() const;

  private:
    void choose(std::size_t propeller);

    App& app_;
    QPointer<FinderWindow> finder_;
};

}  // namespace quorrin
