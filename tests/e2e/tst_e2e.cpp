// End-to-end checks of the real installed program in a private X server.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "e2e/x_session.h"

using quorrin::e2e::XSession;

namespace {

constexpr int window_timeout_ms = 30000;

bool copy_tree(const QString& from, const QString& to) {
    QProcess cp;
    cp.start("cp", {"-a", from, to});
    return cp.waitForFinished(30000) && cp.exitCode() == 0;
}

// A catalogue of two propellers that lacks the "EFF" sheet.
void write_workbook_without_eff(const QString& path) {
    lxw_workbook* book = workbook_new(path.toLocal8Bit().constData());
    const auto column = [&](const char* name, std::initializer_list<double> values) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, name);
        worksheet_write_string(sheet, 0, 0, name, nullptr);
        lxw_row_t row = 1;
        for (double v : values) {
            worksheet_write_number(sheet, row++, 0, v, nullptr);
        }
    };
    column("DIAMETER", {10, 12});
    lxw_worksheet* pitch = workbook_add_worksheet(book, "PITCH");
    worksheet_write_string(pitch, 0, 0, "PITCH", nullptr);
    worksheet_write_string(pitch, 1, 0, "6", nullptr);
    worksheet_write_string(pitch, 2, 0, "8", nullptr);
    column("STARTNUM", {1, 3});
    column("ENDNUM", {2, 4});
    column("V", {20, 30, 20, 30});
    column("RPM", {6000, 6000, 7000, 7000});
    column("HP", {0.1, 0.1, 0.2, 0.2});
    workbook_close(book);
}

// Leaves a socket file at path that nothing listens on, as a compositor that crashed does.
bool leave_dead_socket(const QString& path) {
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo(path).exists();
}

struct Run {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

}  // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir work_;
    QString prefix_;
    std::unique_ptr<XSession> x_;

    QString program() const { return prefix_ + "/bin/quorrin"; }
    QString resources(const QString& root) const { return root + "/share/quorrin"; }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = x_->environment();
        env.insert("XDG_RUNTIME_DIR", QString(QUORRIN_TEST_RUNTIME_DIR));
        return env;
    }

    // Starts a program that is expected to end by itself (a failing start-up).
    Run run_to_end(const QString& exe) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(work_.path());
        p.start(exe, {});
        Run r;
        if (!p.waitForFinished(window_timeout_ms)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // Starts a program with the session's display and waits for its window.
    unsigned long start_window(QProcess& p, const QString& exe, const QString& working_dir) {
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(working_dir);
        p.start(exe, {});
        return x_->wait_for_window("Quorrin", window_timeout_ms);
    }

    // Polls until done() holds or timeout_ms pass; true when it held. A window's reply to
    // input (a repaint, a resize) takes as long as the machine needs: never a fixed sleep.
    static bool settles(const std::function<bool()>& done, int timeout_ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeout_ms) {
                return false;
            }
            QThread::msleep(50);
        }
        return true;
    }

    // The window's picture once it has stopped changing (two grabs 100 ms apart agree), so
    // that a comparison with a later picture sees the reply to input, not the first paint.
    QImage still_picture(unsigned long window) const {
        QImage picture;
        settles([&] {
            const QImage before = x_->grab(window);
            QThread::msleep(100);
            picture = x_->grab(window);
            return !picture.isNull() && picture == before;
        });
        return picture;
    }

    // Closes the window as a window manager would; true when the program then exits 0.
    bool close_cleanly(QProcess& p, unsigned long window) {
        x_->close_window(window);
        const bool clean = p.waitForFinished(window_timeout_ms) &&
                           p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!clean) {
            qWarning("the program did not exit cleanly; its standard error:\n%s",
                     p.readAllStandardError().constData());
        }
        return clean;
    }

    // A copy of the installed tree to break in one way.
    QString install_copy(const QString& name) {
        const QString root = work_.filePath(name);
        if (!copy_tree(prefix_, root)) {
            return {};
        }
        return root;
    }

  private slots:
    void initTestCase() {
        QVERIFY(work_.isValid());
        prefix_ = work_.filePath("prefix");
        QProcess install;
        install.start("cmake", {"--install", QUORRIN_BINARY_DIR, "--prefix", prefix_});
        QVERIFY(install.waitForFinished(60000));
        QCOMPARE(install.exitCode(), 0);
        QVERIFY(QFile::exists(program()));
        QVERIFY(QFile::exists(resources(prefix_) + "/PROP_DATA.xlsx"));
        QVERIFY(QFile::exists(prefix_ + "/share/applications/quorrin.desktop"));
        x_ = std::make_unique<XSession>(1920, 1080);
        QVERIFY2(x_->ok(), "could not start Xvfb");
    }

    // Started from an unrelated working directory, through a symbolic link or directly,
    // the program finds its resources, prints exactly "done", maps its centred window and
    // exits 0 when the window is closed.
    void starts_and_closes_data() {
        QTest::addColumn<bool>("through_link");
        QTest::newRow("installed binary") << false;
        QTest::newRow("symbolic link elsewhere") << true;
    }
    void starts_and_closes() {
        QFETCH(bool, through_link);
        QString exe = program();
        if (through_link) {
            exe = work_.filePath("quorrin-link");
            QFile::remove(exe);
            QVERIFY(QFile::link(program(), exe));
        }
        QProcess p;
        const unsigned long window = start_window(p, exe, QDir::rootPath());
        QVERIFY2(window != 0, p.readAllStandardError().constData());
        QCOMPARE(x_->geometry(window), QRect(185, 80, 1550, 920));
        QVERIFY(close_cleanly(p, window));
        QCOMPARE(p.readAllStandardOutput(), QByteArray("done\n"));
    }

    // Every start-up failure ends the program before its window, with status 1 and a report
    // whose last line is the error's kind and message; the trace follows DEBUG.
    void startup_failures_data() {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QByteArray>("expected_out");
        QTest::addColumn<QString>("last_line_start");
        QTest::addColumn<QString>("named");
        QTest::newRow("workbook missing, DEBUG on")
            << "no-workbook" << true << QByteArray() << "CatalogueError: "
            << "PROP_DATA.xlsx";
        QTest::newRow("workbook missing, DEBUG off")
            << "no-workbook" << false << QByteArray() << "CatalogueError: "
            << "PROP_DATA.xlsx";
        QTest::newRow("workbook not a zip")
            << "not-a-zip" << true << QByteArray() << "CatalogueError: "
            << "PROP_DATA.xlsx";
        QTest::newRow("EFF sheet missing")
            << "no-eff" << true << QByteArray("done\n") << "CatalogueError: "
            << "EFF";
        QTest::newRow("icon missing")
            << "no-icon" << true << QByteArray("done\n") << "ResourceError: "
            << "BelmorthLOGODarksquare.ico";
        QTest::newRow("logo missing")
            << "no-logo" << true << QByteArray("done\n") << "ResourceError: "
            << "BelmorthLOGOsquareNobackgroundwhite.png";
    }
    void startup_failures() {
        QFETCH(QString, breakage);
        QFETCH(bool, debug);
        QFETCH(QByteArray, expected_out);
        QFETCH(QString, last_line_start);
        QFETCH(QString, named);

        const QString root = install_copy(breakage + (debug ? "-debug" : "-nodebug"));
        QVERIFY(!root.isEmpty());
        const QString res = resources(root);
        if (breakage == "no-workbook") {
            QVERIFY(QFile::remove(res + "/PROP_DATA.xlsx"));
        } else if (breakage == "not-a-zip") {
            QFile f(res + "/PROP_DATA.xlsx");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("DIAMETER,PITCH\n10,6\n");
        } else if (breakage == "no-eff") {
            QVERIFY(QFile::remove(res + "/PROP_DATA.xlsx"));
            write_workbook_without_eff(res + "/PROP_DATA.xlsx");
        } else if (breakage == "no-icon") {
            QVERIFY(QFile::remove(res + "/icons/BelmorthLOGODarksquare.ico"));
        } else if (breakage == "no-logo") {
            QVERIFY(QFile::remove(res + "/icons/BelmorthLOGOsquareNobackgroundwhite.png"));
        }
        if (!debug) {
            QVERIFY(QFile::remove(root + "/bin/quorrin"));
            QVERIFY(QFile::copy(QUORRIN_NODEBUG_EXE, root + "/bin/quorrin"));
        }

        const Run r = run_to_end(root + "/bin/quorrin");
        QCOMPARE(r.exit_code, 1);
        QCOMPARE(r.out, expected_out);
        const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty(), "no error report");
        const QString last = lines.last();
        QVERIFY2(last.startsWith(last_line_start), qPrintable(last));
        QVERIFY2(last.contains(named), qPrintable(last));
        const bool has_trace = r.err.contains("Traceback (most recent call last):");
        QCOMPARE(has_trace, debug);
        if (debug) {
            QVERIFY2(r.err.contains("quorrin::App::"), r.err.constData());
        } else {
            QCOMPARE(lines.size(), 1);
        }
    }

    // With no display to reach (no DISPLAY and no WAYLAND_DISPLAY, an X display where no
    // server answers, a Wayland socket where no compositor answers) the program says so in
    // a plain one-line report, with no call trace, and exits 1 before it reads the catalogue.
    void no_display_is_reported_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("no display variable")
            << QString() << QString() << QStringList{"DISPLAY", "WAYLAND_DISPLAY", "xvfb-run"};
        // A display number no server of this machine uses: the X socket is not there.
        QTest::newRow("no X server at DISPLAY")
            << QString(":64999") << QString() << QStringList{"DISPLAY=:64999", "xvfb-run"};
        QTest::newRow("no Wayland socket")
            << QString() << QString("quorrin-no-such-wayland")
            << QStringList{"WAYLAND_DISPLAY=quorrin-no-such-wayland", "xvfb-run"};
        // A socket file that nothing listens on any more, as a crashed compositor leaves.
        QTest::newRow("dead Wayland socket")
            << QString() << QString("dead-socket")
            << QStringList{"WAYLAND_DISPLAY=", "dead-wayland-0", "xvfb-run"};
        QTest::newRow("dead Wayland socket, no X server either")
            << QString(":64999") << QString("dead-socket") << QStringList{"DISPLAY=:64999"};
    }

    void no_display_is_reported() {
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QStringList, named);
        QProcessEnvironment env = environment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("WAYLAND_SOCKET");
        env.remove("QT_QPA_PLATFORM");
        if (!display.isEmpty()) {
            env.insert("DISPLAY", display);
        }
        if (wayland == "dead-socket") {
            const QString path = work_.filePath("dead-wayland-0");
            QVERIFY(leave_dead_socket(path));
            env.insert("WAYLAND_DISPLAY", path);
        } else if (!wayland.isEmpty()) {
            env.insert("WAYLAND_DISPLAY", wayland);
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work_.path());
        p.start(program(), {});
        QVERIFY(p.waitForFinished(window_timeout_ms));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        const QByteArray err = p.readAllStandardError();
        const QStringList lines = QString::fromUtf8(err).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        const QString last = lines.last();
        QVERIFY2(last.startsWith("DisplayError: "), err.constData());
        for (const QString& name : named) {
            QVERIFY2(last.contains(name), err.constData());
        }
        QVERIFY2(!err.contains("Traceback") && !err.contains("qt.qpa"), err.constData());
    }

    // With a compositor that answers at WAYLAND_DISPLAY (weston's headless backend, its
    // output at scale 2) and no DISPLAY, the check before Qt lets the program start on
    // Wayland: it reads its catalogue and keeps running until it is stopped; the same with
    // the Finder opened beside the main window.
    void live_wayland_display_starts_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("main window") << QStringList{};
        QTest::newRow("with the Finder") << QStringList{"--finder"};
    }
    void live_wayland_display_starts() {
        QFETCH(QStringList, arguments);
        const QString weston = QStandardPaths::findExecutable("weston");
        if (weston.isEmpty()) {
            QSKIP("weston is not installed");
        }
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QVERIFY(QFile::setPermissions(runtime.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = environment();
        env.remove("DISPLAY");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        QProcess compositor;
        compositor.setProcessEnvironment(env);
        compositor.start(weston,
                         {"--backend=headless-backend.so", "--socket=quorrin-wl", "--width=3840",
                          "--height=2160", "--scale=2", "--use-pixman", "--idle-time=0"});
        QVERIFY(compositor.waitForStarted());
        const QString socket = runtime.filePath("quorrin-wl");
        for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i) {
            QThread::msleep(100);
        }
        if (!QFileInfo::exists(socket)) {
            compositor.kill();
            compositor.waitForFinished();
            QSKIP("weston's headless backend did not start here");
        }
        env.insert("WAYLAND_DISPLAY", "quorrin-wl");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work_.path());
        p.start(program(), arguments);
        QVERIFY(p.waitForStarted());
        QByteArray out;
        for (int i = 0; i < 100 && !out.contains("done"); ++i) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        QCOMPARE(out, QByteArray("done\n"));
        // Still running on the compositor, not ended by a report or an abort.
        QVERIFY2(!p.waitForFinished(1500), p.readAllStandardError().constData());
        p.terminate();
        p.waitForFinished();
        compositor.terminate();
        compositor.waitForFinished();
    }

    // At any display scaling the window opens at its design size in device-independent
    // pixels, centred on the screen as at scaling 1, where the screen holds it; on a smaller
    // screen it is clamped to the screen and placed at its corner. The X server sees device
    // pixels: the geometry scaled by s, within a pixel of rounding.
    void scaled_window_geometry_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("screen");    // device pixels
        QTest::addColumn<QRect>("expected");  // device-independent pixels
        const QRect centred(185, 80, 1550, 920);
        QTest::newRow("1 on 1920 x 1080") << 1.0 << QSize(1920, 1080) << centred;
        QTest::newRow("1.25 on 2400 x 1350") << 1.25 << QSize(2400, 1350) << centred;
        QTest::newRow("1.5 on 2880 x 1620") << 1.5 << QSize(2880, 1620) << centred;
        QTest::newRow("2 on 3840 x 2160") << 2.0 << QSize(3840, 2160) << centred;
        QTest::newRow("1.25 on 1920 x 1080") << 1.25 << QSize(1920, 1080) << QRect(0, 0, 1536, 864);
        QTest::newRow("1.5 on 1920 x 1080") << 1.5 << QSize(1920, 1080) << QRect(0, 0, 1280, 720);
        QTest::newRow("2 on 1920 x 1080") << 2.0 << QSize(1920, 1080) << QRect(0, 0, 960, 540);
        QTest::newRow("1 on 1366 x 768") << 1.0 << QSize(1366, 768) << QRect(0, 0, 1366, 768);
    }
    void scaled_window_geometry() {
        QFETCH(double, scale);
        QFETCH(QSize, screen);
        QFETCH(QRect, expected);
        XSession x(screen.width(), screen.height());
        QVERIFY2(x.ok(), "could not start Xvfb");
        QProcessEnvironment env = x.environment();
        env.insert("XDG_RUNTIME_DIR", QString(QUORRIN_TEST_RUNTIME_DIR));
        env.insert("QT_SCALE_FACTOR", QString::number(scale));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work_.path());
        p.start(program(), {});
        const unsigned long window = x.wait_for_window("Quorrin", window_timeout_ms);
        QVERIFY2(window != 0, p.readAllStandardError().constData());
        const QRect device = x.geometry(window);
        const auto near = [](int device_pixels, double s, int dip) {
            return std::abs(device_pixels - dip * s) <= 1.0;
        };
        QVERIFY2(near(device.x(), scale, expected.x()) && near(device.y(), scale, expected.y()) &&
                     near(device.width(), scale, expected.width()) &&
                     near(device.height(), scale, expected.height()),
                 qPrintable(QString("device geometry %1,%2 %3 x %4")
                                .arg(device.x())
                                .arg(device.y())
                                .arg(device.width())
                                .arg(device.height())));
        x.close_window(window);
        QVERIFY(p.waitForFinished(window_timeout_ms));
        QCOMPARE(p.exitCode(), 0);
    }

    // Under a window manager the whole window, its frame included, lies on the screen; where
    // the screen holds the design size the window keeps it, its frame's corner at the
    // described position. The same for the Finder as its menu entry opens it (quorrin
    // --finder), at every scaling: its layout does not let it be made smaller than its
    // contents need, so lying whole on the screen means nothing of it is cut off.
    void whole_on_screen_under_a_window_manager_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("screen");  // device pixels
        QTest::addColumn<bool>("design_size");
        QTest::addColumn<QString>("title");  // of the window looked at
        QTest::newRow("1 on 1920 x 1080") << 1.0 << QSize(1920, 1080) << true << "Quorrin";
        QTest::newRow("1.25 on 1920 x 1080") << 1.25 << QSize(1920, 1080) << false << "Quorrin";
        QTest::newRow("1 on 1366 x 768") << 1.0 << QSize(1366, 768) << false << "Quorrin";
        const QString finder = "Quorrin Finder";
        QTest::newRow("Finder, 1 on 1920 x 1080") << 1.0 << QSize(1920, 1080) << false << finder;
        QTest::newRow("Finder, 1 on 1366 x 768") << 1.0 << QSize(1366, 768) << false << finder;
        QTest::newRow("Finder, 1.5 on 2880 x 1620") << 1.5 << QSize(2880, 1620) << false << finder;
        QTest::newRow("Finder, 1.5 on 1920 x 1080") << 1.5 << QSize(1920, 1080) << false << finder;
        QTest::newRow("Finder, 2 on 3840 x 2160") << 2.0 << QSize(3840, 2160) << false << finder;
        QTest::newRow("Finder, 2 on 1920 x 1080") << 2.0 << QSize(1920, 1080) << false << finder;
    }
    void whole_on_screen_under_a_window_manager() {
        QFETCH(double, scale);
        QFETCH(QSize, screen);
        QFETCH(bool, design_size);
        QFETCH(QString, title);
        const bool finder = title != "Quorrin";
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (openbox.isEmpty()) {
            QSKIP("openbox is not installed: no window manager to frame the window");
        }
        XSession x(screen.width(), screen.height());
        QVERIFY2(x.ok(), "could not start Xvfb");
        QProcessEnvironment env = x.environment();
        env.insert("XDG_RUNTIME_DIR", QString(QUORRIN_TEST_RUNTIME_DIR));
        QProcess manager;
        manager.setProcessEnvironment(env);
        manager.setStandardOutputFile(QProcess::nullDevice());
        manager.setStandardErrorFile(QProcess::nullDevice());
        manager.start(openbox, {"--sm-disable"});
        QVERIFY(manager.waitForStarted());
        QTest::qWait(500);  // the window manager takes over the screen
        env.insert("QT_SCALE_FACTOR", QString::number(scale));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work_.path());
        p.start(program(), finder ? QStringList{"--finder"} : QStringList{});
        const unsigned long window = x.wait_for_window(title, window_timeout_ms);
        QVERIFY2(window != 0, p.readAllStandardError().constData());
        // The frame is known only after the window is framed; the window refits then.
        QRect frame;
        QRect inside;
        for (int i = 0; i < 40; ++i) {
            QTest::qWait(100);
            frame = x.frame_geometry(window);
            inside = x.geometry(window);
            if (frame != inside && QRect(QPoint(0, 0), screen).contains(frame)) {
                break;
            }
        }
        const QString seen = QString("frame %1,%2 %3 x %4, inside %5,%6 %7 x %8")
                                 .arg(frame.x())
                                 .arg(frame.y())
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(inside.x())
                                 .arg(inside.y())
                                 .arg(inside.width())
                                 .arg(inside.height());
        if (finder) {
            // What the screen shows of it, for a look.
            x.grab(window).save(QString(QUORRIN_TEST_OUTPUT_DIR) +
                                QString("/e2e-finder-%1-%2x%3.png")
                                    .arg(scale)
                                    .arg(screen.width())
                                    .arg(screen.height()));
        }
        QVERIFY2(frame != inside, qPrintable("not framed: " + seen));
        QVERIFY2(QRect(QPoint(0, 0), screen).contains(frame), qPrintable(seen));
        if (design_size) {
            QCOMPARE(inside.size(), QSize(1550, 920));
            QCOMPARE(frame.topLeft(), QPoint(185, 80));
        }
        x.close_window(window);
        if (finder) {
            // The main window is open beside it; closing that ends the program.
            const unsigned long main = x.wait_for_window("Quorrin", window_timeout_ms);
            QVERIFY(main != 0);
            x.close_window(main);
        }
        QVERIFY(p.waitForFinished(window_timeout_ms));
        manager.terminate();
        manager.waitForFinished();
    }

    // Ctrl+Q and Ctrl+W close the window from the keyboard, and the program exits 0.
    void close_keys_data() {
        QTest::addColumn<QString>("keys");
        QTest::newRow("Ctrl+Q") << "ctrl+q";
        QTest::newRow("Ctrl+W") << "ctrl+w";
    }
    void close_keys() {
        QFETCH(QString, keys);
        QProcess p;
        const unsigned long window = start_window(p, program(), work_.path());
        QVERIFY(window != 0);
        QVERIFY(x_->xdotool({"windowfocus", "--sync", QString::number(window)}));
        QThread::msleep(300);
        QVERIFY(x_->xdotool({"key", keys}));
        QVERIFY(p.waitForFinished(window_timeout_ms));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // Right after start the Down key steps to the second propeller (the focus is in the
    // selector), and typing into "Velocity" recomputes: both change the outputs and plots.
    void keys_step_and_recompute() {
        QProcess p;
        const unsigned long window = start_window(p, program(), work_.path());
        QVERIFY(window != 0);
        const QString id = QString::number(window);
        QVERIFY(x_->xdotool({"windowfocus", "--sync", id}));
        const QImage start = still_picture(window);

        const QRect outputs(1550 * 5 / 8, 0, 1550 * 3 / 8, 920 / 3);
        const QRect selector(1550 * 3 / 8, 0, 1550 * 2 / 8, 920 / 3);
        const QRect plots(0, 920 / 3, 1550, 920 * 2 / 3 - 60);

        QVERIFY(x_->xdotool({"key", "--delay", "50", "Down"}));
        QImage stepped;
        settles([&] {
            stepped = x_->grab(window);
            return start.copy(selector) != stepped.copy(selector) &&
                   start.copy(outputs) != stepped.copy(outputs) &&
                   start.copy(plots) != stepped.copy(plots);
        });
        QVERIFY2(start.copy(selector) != stepped.copy(selector), "the name did not change");
        QVERIFY2(start.copy(outputs) != stepped.copy(outputs), "the outputs did not change");
        QVERIFY2(start.copy(plots) != stepped.copy(plots), "the plots did not change");

        // Back through the focus chain: the selector's field, then Density, then Velocity.
        QVERIFY(x_->xdotool({"key", "--delay", "50", "shift+Tab", "shift+Tab", "End", "0"}));
        QImage typed;
        settles([&] {
            typed = x_->grab(window);
            return stepped.copy(outputs) != typed.copy(outputs) &&
                   stepped.copy(plots) != typed.copy(plots);
        });
        QVERIFY2(stepped.copy(outputs) != typed.copy(outputs), "typing did not recompute");
        QVERIFY2(stepped.copy(plots) != typed.copy(plots), "typing did not redraw");

        QVERIFY(close_cleanly(p, window));
    }

    // The appearance switch turns the panels light and back while plots and footer stay
    // dark; after an enlargement the switch is still at the top right and the footer follows.
    void switch_and_resize() {
        QProcess p;
        const unsigned long window = start_window(p, program(), work_.path());
        QVERIFY(window != 0);
        const QString id = QString::number(window);
        const QImage dark = still_picture(window);
        // A point of the window background between the top panels, one inside the full
        // plot's area, and one of the footer strip.
        const QPoint background(1550 * 5 / 8 + 25, 15);
        const QPoint plot_area(1550 / 4, 920 / 3 + 120);
        const QPoint footer(1550 * 3 / 4, 900);
        const QColor dark_background = dark.pixelColor(background);
        QVERIFY2(dark_background.lightness() < 80, qPrintable(dark_background.name()));

        // The switch: its top-right corner sits on the window's right edge at 1 % height.
        QVERIFY(x_->xdotool({"mousemove", "--window", id, "1530", "18", "click", "1"}));
        QImage light;
        settles([&] {
            light = x_->grab(window);
            return light.pixelColor(background).lightness() > 170;
        });
        QVERIFY2(light.pixelColor(background).lightness() > 170,
                 qPrintable(light.pixelColor(background).name()));
        QCOMPARE(light.pixelColor(plot_area), dark.pixelColor(plot_area));
        QCOMPARE(light.pixelColor(footer), dark.pixelColor(footer));
        light.save(QString(QUORRIN_TEST_OUTPUT_DIR) + "/e2e-light.png");

        // Moved into the screen's corner first: only a window wholly on screen can be read back.
        // The request is repeated while the window still has its old size: on a busy display
        // the program's own geometry can still be on its way and land after the first one.
        QVERIFY(x_->xdotool({"windowmove", "--sync", id, "0", "0"}));
        const QSize enlarged(1850, 1040);
        const QPoint moved_background(1850 * 5 / 8 + 25, 15);
        // The bottom-left corner has the old bottom-left corner's colour only once the
        // enlarged window has been drawn: the X server shows the added area black until then.
        const QPoint old_corner(5, 920 - 5);
        const QPoint moved_corner(5, 1040 - 5);
        QImage large;
        for (int attempt = 0; attempt < 5 && large.size() != enlarged; ++attempt) {
            QVERIFY(x_->xdotool({"windowsize", "--sync", id, "1850", "1040"}));
            settles(
                [&] {
                    large = x_->grab(window);
                    return large.size() == enlarged;
                },
                2000);
        }
        QVERIFY2(large.size() == enlarged,
                 qPrintable(QString("the window is %1 x %2 after five resizes to 1850 x 1040")
                                .arg(large.width())
                                .arg(large.height())));
        const bool drawn = settles([&] {
            large = x_->grab(window);
            return large.pixelColor(moved_corner) == light.pixelColor(old_corner);
        });
        large.save(QString(QUORRIN_TEST_OUTPUT_DIR) + "/e2e-enlarged.png");
        QVERIFY2(drawn, "the enlarged window was not drawn");
        // Still light, and the switch again at the top right.
        QVERIFY(large.pixelColor(moved_background).lightness() > 170);
        QVERIFY(x_->xdotool({"mousemove", "--window", id, "1830", "20", "click", "1"}));
        QImage dark_again;
        settles([&] {
            dark_again = x_->grab(window);
            return dark_again.pixelColor(moved_background).lightness() < 80;
        });
        QVERIFY2(dark_again.pixelColor(moved_background).lightness() < 80,
                 "the switch did not follow the resize");
        // The logo follows: something light is drawn around its new centre.
        const QPoint logo_centre(static_cast<int>(0.46 * 1850), static_cast<int>(0.959 * 1040));
        QVERIFY(dark_again.pixelColor(logo_centre) != QColor("#2b2b2b") ||
                dark_again.pixelColor(logo_centre + QPoint(5, 0)) != QColor("#2b2b2b"));

        QVERIFY(close_cleanly(p, window));
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
