#pragma once

// A private X server (Xvfb) and the few X requests the end-to-end tests need: finding a
// window by title, its geometry, its picture, keyboard and mouse input through xdotool,
// and closing it as a window manager would (WM_DELETE_WINDOW).

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

namespace quorrin::e2e {

class XSession {
  public:
    XSession(int width, int height);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return display_ != nullptr; }
    QString display_name() const { return name_; }
    QProcessEnvironment environment() const;

    // The first top-level window whose title is exactly title (inside its frame where a
    // window manager frames it), waiting up to timeout_ms.
    unsigned long wait_for_window(const QString& title, int timeout_ms) const;
    QRect geometry(unsigned long window) const;
    // The window with the frame a window manager put round it; geometry() without one.
    QRect frame_geometry(unsigned long window) const;
    QImage grab(unsigned long window) const;
    // A part of the window's picture.
    QImage grab_region(unsigned long window, const QRect& region) const;
    // Asks the window to close, as a window manager does when the user closes it.
    void close_window(unsigned long window) const;
    // Runs xdotool with these arguments; true when it succeeded.
    bool xdotool(const QStringList& arguments) const;

  private:
    QProcess server_;
    QString name_;
    void* display_ = nullptr;  // Display*
};

}  // namespace quorrin::e2e
