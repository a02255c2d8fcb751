/*
 * Starts an Xvfb server, connects to it through Xlib and works on the windows that other programs
 * open there. The constructor launches the server, reads the display number it reports and opens
 * the connection kept in display_; the window methods all use that connection, so callers check
 * ok() first. Programs under test reach the same server through environment(). The id returned by
 * wait_for_window is then passed to the geometry, picture and close methods, where a window that
 * has gone gives an empty rectangle or a null image.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <QElapsedTimer>
#include <QThread>

namespace quorrin::e2e {

namespace {

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

// A failed request (such as reading back a window that has just gone) must fail the check
// that made it, not end the whole test program.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// Gives an empty string when the property is missing or not of type UTF8_STRING. The length 1024
// counts 32-bit units, so at most 4096 bytes of title are read.
QString window_title(Display* display, Window window) {
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(items));
        XFree(data);
    }
    return title;
}

}  // namespace

XSession::XSession(int width, int height) {
    // The server picks a free display number itself and writes it to the descriptor given
    // by -displayfd (here its standard output), so it never collides with another server.
    server_.setStandardErrorFile(QProcess::nullDevice());
    // -noreset keeps the server from resetting when its last client disconnects.
    server_.start("Xvfb",
                  {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(width).arg(height),
                   "-nolisten", "tcp", "-noreset"});
    if (!server_.waitForStarted(5000)) {
        return;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray number;
    // The number may arrive in pieces, so it is gathered until the newline: "9" and then "9\n"
    // become ":99". The loop also ends if the server exits.
    while (!number.contains('\n') && timer.elapsed() < 10000 &&
           server_.state() == QProcess::Running) {
        server_.waitForReadyRead(100);
        number += server_.readAllStandardOutput();
    }
    if (number.contains('\n')) {
        name_ = ":" + QString::fromLatin1(number.trimmed());
        // The timer still runs from the first loop: if the number took 4 seconds, 6 remain for
        // connecting.
        while (timer.elapsed() < 10000 && server_.state() == QProcess::Running) {
            display_ = XOpenDisplay(name_.toLocal8Bit().constData());
            if (display_ != nullptr) {
                // Xlib's default handler exits the process on a failed request. This setting is
                // process-wide, not per connection.
                XSetErrorHandler(ignore_x_error);
                return;
            }
            QThread::msleep(20);
        }
    }
    // Reached only without a connection: display_ stays null, so ok() is false.
    server_.kill();
    server_.waitForFinished();
}

XSession::~XSession() {
    // The connection is closed while the server still runs; Xlib treats a lost server as a fatal
    // I/O error.
    if (display_ != nullptr) {
        XCloseDisplay(dpy(display_));
    }
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
}

QProcessEnvironment XSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    // An inherited platform choice, such as offscreen, would keep a Qt program's window off this
    // server.
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

namespace {

// The mapped window titled title among the children of parent, and, under a window manager
// that puts each window into a frame of its own, among the frames' children; 0 if none.
Window find_titled(Display* display, Window parent, const QString& title, int depth) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        // A window can vanish after XQueryTree listed it; the call then fails and the window is
        // skipped. An unmapped window is skipped together with its children.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
            if (window_title(display, children[i]) == title) {
                found = children[i];
            } else if (depth > 0) {
                found = find_titled(display, children[i], title, depth - 1);
            }
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace

// Looks every 25 ms, with depth 1: the root's children and their children. Returns 0 on timeout.
unsigned long XSession::wait_for_window(const QString& title, int timeout_ms) const {
    Display* display = dpy(display_);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeout_ms) {
        XSync(display, False);
        if (const Window found = find_titled(display, DefaultRootWindow(display), title, 1)) {
            return found;
        }
        QThread::msleep(25);
    }
    return 0;
}

QRect XSession::frame_geometry(unsigned long window) const {
    Display* display = dpy(display_);
    // The ancestor that is a child of the root window: the window itself without a window
    // manager, its frame with one.
    Window current = window;
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) {
            return {};
        }
        if (children != nullptr) {
            XFree(children);
        }
        // With a frame, the first pass moves from the window to the frame, and the second stops
        // there because the frame's parent is the root.
        if (parent == root || parent == 0) {
            break;
        }
        current = parent;
    }
    return geometry(current);
}

QRect XSession::geometry(unsigned long window) const {
    Display* display = dpy(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return {};
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's origin is translated
    // to root coordinates. Without borders, a window at (4, 24) in a frame at (100, 50) gives
    // (104, 74).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

QImage XSession::grab(unsigned long window) const {
    Display* display = dpy(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return {};
    }
    return grab_region(window, QRect(0, 0, attributes.width, attributes.height));
}

QImage XSession::grab_region(unsigned long window, const QRect& region) const {
    Display* display = dpy(display_);
    XSync(display, False);
    XImage* image =
        XGetImage(display, window, region.x(), region.y(), static_cast<unsigned>(region.width()),
                  static_cast<unsigned>(region.height()), AllPlanes, ZPixmap);
    // XGetImage fails, for instance, when the window is not viewable or the region reaches outside
    // it.
    if (image == nullptr) {
        return {};
    }
    QImage result(region.width(), region.height(), QImage::Format_RGB32);
    for (int y = 0; y < region.height(); ++y) {
        for (int x = 0; x < region.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Keeps the 24 colour bits and sets the alpha byte to opaque: 0x1f6aa5 becomes
            // 0xff1f6aa5.
            result.setPixel(x, y, static_cast<QRgb>(0xff000000u | (pixel & 0xffffffu)));
        }
    }
    XDestroyImage(image);
    return result;
}

void XSession::close_window(unsigned long window) const {
    Display* display = dpy(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes to the client that created the window, which closes it
    // itself. The flush sends the request without waiting for that, so callers wait for the
    // program to exit.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool XSession::xdotool(const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start("xdotool", arguments);
    // The exit code means something only after a normal exit, so the status is tested first. A
    // timeout after 10 seconds counts as failure.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace quorrin::e2e
