// End to end: a catalogue put in place by quorrin-catalogue install is the one the installed
// window then reads.

// g++ 12 reports std::string members of std::variant values in initializer lists as maybe
// uninitialized (a known false positive of its flow analysis at -O2).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

#include "check_books.h"
#include "e2e/x_session.h"
#include "workbook_builders.h"

using quorrin::e2e::XSession;

namespace {

constexpr int timeout_ms = 30000;

// The parts of the window that show the first propeller: its name in the selector, the
// closest point's outputs, and the plots.
struct Shown {
    QImage selector, outputs, plots;
    QByteArray out;
    bool clean = false;
};

bool copy_tree(const QString& from, const QString& to) {
    QProcess cp;
    cp.start("cp", {"-a", from, to});
    return cp.waitForFinished(timeout_ms) && cp.exitCode() == 0;
}

}  // namespace

class tst_e2e_install : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir work_;
    std::unique_ptr<XSession> x_;

    // Starts the window of the tree at root, takes its picture once it has settled, and
    // closes it as a window manager would.
    Shown show(const QString& root) {
        QProcessEnvironment env = x_->environment();
        env.insert("XDG_RUNTIME_DIR", QString(QUORRIN_TEST_RUNTIME_DIR));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work_.path());
        p.start(root + "/bin/quorrin", {});
        Shown shown;
        const unsigned long window = x_->wait_for_window("Quorrin", timeout_ms);
        if (window == 0) {
            p.kill();
            p.waitForFinished();
            qWarning("no window; standard error:\n%s", p.readAllStandardError().constData());
            return shown;
        }
        QThread::msleep(700);
        const QImage picture = x_->grab(window);
        shown.selector = picture.copy(QRect(1550 * 3 / 8, 0, 1550 * 2 / 8, 920 / 3));
        shown.outputs = picture.copy(QRect(1550 * 5 / 8, 0, 1550 * 3 / 8, 920 / 3));
        shown.plots = picture.copy(QRect(0, 920 / 3, 1550, 920 * 2 / 3 - 60));
        x_->close_window(window);
        shown.clean = p.waitForFinished(timeout_ms) && p.exitStatus() == QProcess::NormalExit &&
                      p.exitCode() == 0;
        shown.out = p.readAllStandardOutput();
        return shown;
    }

  private slots:
    void initTestCase() {
        QVERIFY(work_.isValid());
        QProcess install;
        install.start("cmake",
                      {"--install", QUORRIN_BINARY_DIR, "--prefix", work_.filePath("prefix")});
        QVERIFY(install.waitForFinished(60000));
        QCOMPARE(install.exitCode(), 0);
        QVERIFY(QFile::exists(work_.filePath("prefix/bin/quorrin-catalogue")));
        x_ = std::make_unique<XSession>(1920, 1080);
        QVERIFY2(x_->ok(), "could not start Xvfb");
    }

    // The window of the tree where the book was installed shows what a tree shows where the
    // book was copied by hand, and not what the shipped catalogue shows.
    void installed_book_is_read_by_the_window() {
        const QString prefix = work_.filePath("prefix");
        const QString by_hand = work_.filePath("by-hand");
        QVERIFY(copy_tree(prefix, by_hand));
        const QString book = work_.filePath("book.xlsx");
        testwb::write_xlsx(book.toStdString(), checkbooks::sound_catalogue().sheets());
        QVERIFY(QFile::remove(by_hand + "/share/quorrin/PROP_DATA.xlsx"));
        QVERIFY(QFile::copy(book, by_hand + "/share/quorrin/PROP_DATA.xlsx"));

        const Shown shipped = show(prefix);
        QVERIFY(shipped.clean);

        QProcess tool;
        tool.start(prefix + "/bin/quorrin-catalogue", {"install", book});
        QVERIFY(tool.waitForFinished(timeout_ms));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        QVERIFY(QFile::exists(prefix + "/share/quorrin/PROP_DATA.xlsx.bak"));

        const Shown installed = show(prefix);
        QVERIFY(installed.clean);
        QCOMPARE(installed.out, QByteArray("done\n"));
        const Shown reference = show(by_hand);
        QVERIFY(reference.clean);

        QVERIFY2(installed.selector == reference.selector, "the name differs from the book's");
        QVERIFY2(installed.outputs == reference.outputs, "the outputs differ from the book's");
        QVERIFY2(installed.plots == reference.plots, "the plots differ from the book's");
        QVERIFY2(installed.selector != shipped.selector, "the shipped name still shows");
        QVERIFY2(installed.outputs != shipped.outputs, "the shipped outputs still show");
    }
};

QTEST_GUILESS_MAIN(tst_e2e_install)
#include "tst_e2e_install.moc"
