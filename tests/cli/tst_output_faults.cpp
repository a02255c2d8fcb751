// The catalogue tool's outputs under faults, run as the program in a private tree: full file
// systems, kills between renames, concurrent installs, unwritable folders, targets that are
// not regular files, books the window would refuse. Every case ends with a message naming
// the file, a non-zero exit and no damaged file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

#include "check_books.h"
#include "test_support.h"
#include "tool_run.h"
#include "workbook_builders.h"

using checkbooks::Catalogue;

using testsupport::bytes_of;
using testsupport::write_bytes;

namespace {

// Every file below root, the install lock left out (it holds nothing and stays once made).
QMap<QString, QByteArray> tree(const QString& root) {
    return testsupport::tree(root, {QStringLiteral(".PROP_DATA.xlsx.lock")});
}

const QByteArray stand_csv =
    "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,15,6000,8,0.3\n";

}  // namespace

class tst_output_faults : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void install_on_a_full_file_system();
    void install_restores_the_backup_by_swapping();
    void install_shipped();
    void install_into_an_unwritable_folder();
    void install_keeps_the_mode_and_refuses_a_read_only_catalogue();
    void concurrent_installs_keep_every_previous_catalogue();
    void killed_export_is_refused_on_import();
    void export_on_a_full_file_system_changes_neither_file();
    void plot_on_a_full_file_system_data();
    void plot_on_a_full_file_system();
    void inputs_are_never_replaced_data();
    void inputs_are_never_replaced();
    void install_replaces_a_backup_link_not_its_target();
    void standard_output_on_a_full_disk_data();
    void standard_output_on_a_full_disk();
    void unreadable_source_sheet_data();
    void unreadable_source_sheet();
    void outputs_that_are_not_regular_files_data();
    void outputs_that_are_not_regular_files();
    void import_refuses_books_the_window_refuses_data();
    void import_refuses_books_the_window_refuses();

  private:
    QTemporaryDir dir_;
    QString prefix_;
    QString shipped_book_;
    int written_ = 0;

    QString tool() const { return prefix_ + "/bin/quorrin-catalogue"; }
    QString folder() const { return prefix_ + "/share/quorrin"; }
    QString installed() const { return folder() + "/PROP_DATA.xlsx"; }
    QString backup() const { return installed() + ".bak"; }
    QString shipped() const { return folder() + "/PROP_DATA.shipped.xlsx"; }

    // A book that passes the check; each call's first efficiency differs, so that every
    // book's bytes are its own.
    QString book() {
        Catalogue c = checkbooks::sound_catalogue();
        c.EFF[0] = 0.4 + 0.001 * written_;
        const QString path = dir_.filePath(QString("book%1.xlsx").arg(written_++));
        testwb::write_xlsx(path.toStdString(), c.sheets());
        return path;
    }

    static QProcessEnvironment faults(const QMap<QString, QString>& settings) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", QUORRIN_FAULT_SHIM);
        // Under AddressSanitizer the shim comes before its runtime; it intercepts nothing
        // the sanitizer needs.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") +
                                       (env.contains("ASAN_OPTIONS") ? ":" : "") +
                                       "verify_asan_link_order=0");
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            env.insert(it.key(), it.value());
        }
        return env;
    }

    ToolRun run(const QStringList& arguments,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) const {
        return run_program(tool(), arguments, env, 60000, dir_.path());
    }
};

// The tool is copied, not linked: it finds its resource directory from its resolved path.
void tst_output_faults::initTestCase() {
    QVERIFY(dir_.isValid());
    prefix_ = dir_.filePath("prefix");
    QVERIFY(QDir().mkpath(prefix_ + "/bin"));
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(QFile::copy(QUORRIN_CATALOGUE_EXE, tool()));
    QVERIFY(QFile::setPermissions(tool(), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner |
                                              QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther));
    shipped_book_ = QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx";
}

// Each test starts from the shipped catalogue installed, its read-only copy beside it and
// no backup.
void tst_output_faults::init() {
    for (const QString& file : {installed(), backup(), shipped()}) {
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(file);
    }
    QVERIFY(QFile::copy(shipped_book_, installed()));
    QVERIFY(QFile::setPermissions(
        installed(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::copy(shipped_book_, shipped()));
    QVERIFY(
        QFile::setPermissions(shipped(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
}

// The copy stops short: the installed catalogue and its backup stay whole.
void tst_output_faults::install_on_a_full_file_system() {
    // A first install makes the backup, so that both files are at stake.
    QCOMPARE(run({"install", book()}).status, 0);
    const QMap<QString, QByteArray> before = tree(prefix_);
    const ToolRun r = run({"install", book()}, faults({{"QUORRIN_FAULT_WRITE_LIMIT", "1000"}}));
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(installed() + ": cannot write the file: No space left on device"),
             qPrintable(r.err));
    QVERIFY2(!r.err.contains("installed "), qPrintable(r.err));
    QCOMPARE(tree(prefix_), before);
}

// Installing the backup swaps the two: neither catalogue is lost, and doing it again
// swaps them back.
void tst_output_faults::install_restores_the_backup_by_swapping() {
    const QString mine = book();
    QCOMPARE(run({"install", mine}).status, 0);
    const QByteArray shipped_bytes = bytes_of(shipped_book_);
    QCOMPARE(bytes_of(backup()), shipped_bytes);

    ToolRun r = run({"install", backup()});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains("restored " + backup() + " as " + installed()), qPrintable(r.err));
    QCOMPARE(bytes_of(installed()), shipped_bytes);
    QCOMPARE(bytes_of(backup()), bytes_of(mine));

    r = run({"install", backup()});
    QCOMPARE(r.status, 0);
    QCOMPARE(bytes_of(installed()), bytes_of(mine));
    QCOMPARE(bytes_of(backup()), shipped_bytes);

    // The installed catalogue given as the book changes nothing, the backup included.
    const QMap<QString, QByteArray> before = tree(prefix_);
    r = run({"install", installed()});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains("is the installed catalogue already"), qPrintable(r.err));
    QCOMPARE(tree(prefix_), before);
}

void tst_output_faults::install_shipped() {
    const QString mine = book();
    QCOMPARE(run({"install", mine}).status, 0);
    ToolRun r = run({"install", "--shipped"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains("installed the shipped catalogue " + shipped()), qPrintable(r.err));
    QCOMPARE(bytes_of(installed()), bytes_of(shipped_book_));
    QCOMPARE(bytes_of(backup()), bytes_of(mine));
    // The shipped copy stays as it was, read-only.
    QCOMPARE(bytes_of(shipped()), bytes_of(shipped_book_));
    QVERIFY(!QFileInfo(shipped()).isWritable() || ::geteuid() == 0);
    QCOMPARE(QFileInfo(shipped()).permissions() &
                 (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    // Without the shipped copy, nothing changes.
    QVERIFY(QFile::setPermissions(shipped(), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::remove(shipped()));
    const QMap<QString, QByteArray> before = tree(prefix_);
    r = run({"install", "--shipped"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(shipped() + ": no shipped catalogue"), qPrintable(r.err));
    QCOMPARE(tree(prefix_), before);

    // Neither a book nor --shipped, or both: usage errors.
    QCOMPARE(run({"install"}).status, 2);
    QCOMPARE(run({"install", mine, "--shipped"}).status, 2);
}

// A folder the user cannot write: the message names it and says how to install there.
// As root, the tool is run as the unprivileged user "nobody" (setpriv).
void tst_output_faults::install_into_an_unwritable_folder() {
    const QString mine = book();
    QStringList command{tool(), "install", mine};
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty()) {
            QSKIP("running as root without setpriv: no unprivileged user to try it with");
        }
        // The way to the tree and the book must be open to that user.
        QVERIFY(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner | QFile::ReadOther |
                                                       QFile::ExeOther));
        command =
            QStringList{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"} + command;
    } else {
        QVERIFY(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
    }
    const QMap<QString, QByteArray> before = tree(prefix_);
    const ToolRun r = run_program(command.front(), command.mid(1));
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("cannot write in " + folder()), qPrintable(r.err));
    QVERIFY2(r.err.contains("nothing installed"), qPrintable(r.err));
    QVERIFY2(r.err.contains("sudo " + tool() + " install"), qPrintable(r.err));
    // Two lines, each led by the program's name.
    QCOMPARE(r.err.count("quorrin-catalogue: "), 2);
    QVERIFY2(r.err.contains("\nquorrin-catalogue: the folder belongs to another user"),
             qPrintable(r.err));
    QCOMPARE(tree(prefix_), before);
}

// The installed catalogue keeps its mode; a read-only one is left alone, with a message.
void tst_output_faults::install_keeps_the_mode_and_refuses_a_read_only_catalogue() {
    QVERIFY(QFile::setPermissions(installed(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QCOMPARE(run({"install", book()}).status, 0);
    struct stat st {};
    QCOMPARE(::stat(installed().toLocal8Bit().constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));

    QVERIFY(QFile::setPermissions(installed(), QFile::ReadOwner | QFile::ReadGroup));
    const QMap<QString, QByteArray> before = tree(prefix_);
    const ToolRun r = run({"install", book()});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(installed() + ": the file is read-only"), qPrintable(r.err));
    QCOMPARE(tree(prefix_), before);
    QCOMPARE(::stat(installed().toLocal8Bit().constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0440));
}

// Two installs released at the same instant, twenty times: one replaces the other's book,
// so the two books end up as the installed catalogue and its backup, never one of them
// lost. The shim holds both processes just before they take the install lock.
void tst_output_faults::concurrent_installs_keep_every_previous_catalogue() {
    const QString gate = dir_.filePath("gate");
    QVERIFY(::mkfifo(gate.toLocal8Bit().constData(), 0600) == 0);
    // Held open for reading and writing, so that neither side blocks on opening it.
    const int gate_fd = ::open(gate.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(gate_fd >= 0);
    const QProcessEnvironment env = faults({{"QUORRIN_FAULT_GATE", gate}});
    const QString a = book();
    const QString b = book();
    for (int round = 0; round < 20; ++round) {
        QFile::remove(gate + ".arrived");
        std::unique_ptr<QProcess> processes[2];
        const QString books[2] = {a, b};
        for (int k = 0; k < 2; ++k) {
            processes[k] = std::make_unique<QProcess>();
            processes[k]->setProcessEnvironment(env);
            processes[k]->start(tool(), {"install", books[k]});
        }
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(gate + ".arrived").size() < 2 && waited.elapsed() < 30000) {
            QThread::msleep(2);
        }
        QCOMPARE(QFileInfo(gate + ".arrived").size(), qint64(2));
        QCOMPARE(::write(gate_fd, "++", 2), ssize_t(2));
        for (auto& process : processes) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        const QSet<QByteArray> ended{bytes_of(installed()), bytes_of(backup())};
        QVERIFY2(ended == (QSet<QByteArray>{bytes_of(a), bytes_of(b)}),
                 qPrintable(QString("round %1").arg(round)));
    }
    ::close(gate_fd);
}

// A kill between the two renames leaves one export's points beside another's propellers:
// the import refuses the pair, naming both files.
void tst_output_faults::killed_export_is_refused_on_import() {
    const QString tables = dir_.filePath("tables");
    QCOMPARE(run({"export", shipped_book_, "-o", tables, "-q"}).status, 0);
    const QByteArray old_propellers = bytes_of(tables + "/propellers.csv");
    const QByteArray old_points = bytes_of(tables + "/points.csv");
    const ToolRun killed = run({"export", book(), "-o", tables, "-q"},
                               faults({{"QUORRIN_FAULT_KILL_AT_RENAME", "2"}}));
    QCOMPARE(killed.status, -1);  // killed
    QCOMPARE(bytes_of(tables + "/propellers.csv"), old_propellers);
    QVERIFY(bytes_of(tables + "/points.csv") != old_points);

    const QString out = dir_.filePath("mixed.xlsx");
    const ToolRun r =
        run({"import", "csv", tables + "/propellers.csv", tables + "/points.csv", "-o", out});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(tables + "/propellers.csv (book "), qPrintable(r.err));
    QVERIFY2(r.err.contains(tables + "/points.csv (book "), qPrintable(r.err));
    QVERIFY2(r.err.contains("are not the two tables of one export"), qPrintable(r.err));
    QVERIFY(!QFile::exists(out));

    // Exported again, the pair reads back.
    QCOMPARE(run({"export", shipped_book_, "-o", tables, "-q"}).status, 0);
    QCOMPARE(
        run({"import", "csv", tables + "/propellers.csv", tables + "/points.csv", "-o", out, "-q"})
            .status,
        0);
}

// The file system fills while the second file is written: both files stay as they were.
void tst_output_faults::export_on_a_full_file_system_changes_neither_file() {
    const QString tables = dir_.filePath("full");
    QCOMPARE(run({"export", shipped_book_, "-o", tables, "-q"}).status, 0);
    const QMap<QString, QByteArray> before = tree(tables);
    const QString other = book();
    // Room for the points file (written first) and a little of the propellers file.
    const QString probe = dir_.filePath("probe");
    QCOMPARE(run({"export", other, "-o", probe, "-q"}).status, 0);
    const qint64 room = QFileInfo(probe + "/points.csv").size() + 10;
    const ToolRun r = run({"export", other, "-o", tables},
                          faults({{"QUORRIN_FAULT_WRITE_LIMIT", QString::number(room)}}));
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(tables + "/propellers.csv: cannot write the file"), qPrintable(r.err));
    QCOMPARE(tree(tables), before);
}

// The plot is encoded in memory (PNG and PDF alike) and written through the checked writes:
// a full disk is reported, and an existing plot stays as it was, with no file left beside it
// (under the sanitizers: nothing leaks in Qt's PNG writer).
void tst_output_faults::plot_on_a_full_file_system_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("limit");  // bytes written before the disk is full
    QTest::newRow("png") << "plot.png"
                         << "20000";
    QTest::newRow("pdf, nothing written") << "plot.pdf"
                                          << "0";
    QTest::newRow("pdf, cut mid-object") << "plot.pdf"
                                         << "12288";
}

void tst_output_faults::plot_on_a_full_file_system() {
    QFETCH(QString, name);
    QFETCH(QString, limit);
    const QTemporaryDir here;
    QVERIFY(here.isValid());
    const QString plot = here.filePath(name);
    const QStringList arguments{"rank",      shipped_book_, "--point", "1,25",
                                "--density", "1.225",       "--plot",  plot};
    QCOMPARE(run(arguments).status, 0);
    const QMap<QString, QByteArray> before = tree(here.path());
    QVERIFY(before.value(name).size() > 12288);
    const ToolRun r = run(arguments, faults({{"QUORRIN_FAULT_WRITE_LIMIT", limit}}));
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(plot + ": cannot write the file: No space left on device"),
             qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    QCOMPARE(tree(here.path()), before);
}

// Every file a command reads is one of its inputs, however it was named: an output that is
// one of them (found in a folder, reached through a link, or named so) is refused with the
// file named, and every file stays as it was.
void tst_output_faults::inputs_are_never_replaced_data() {
    QTest::addColumn<QStringList>("arguments");  // <here> is the test's folder
    QTest::addColumn<QString>("message");
    const QStringList rank{"rank", "<here>/book.xlsx", "--thrust", "1", "--velocity",
                           "25",   "--density",        "1.225"};
    QTest::newRow("import apc, a table found in the folder")
        << QStringList{"import", "apc", "<here>/apc", "-o", "<here>/apc/PER3_105x45.dat"}
        << "<here>/apc/PER3_105x45.dat: is also an input of this command "
           "(<here>/apc/PER3_105x45.dat)";
    QTest::newRow("import uiuc, a run file found in the folder")
        << QStringList{"import", "uiuc", "<here>/uiuc", "-o",
                       "<here>/uiuc/abc_10x7_0101xx_5000.txt"}
        << "is also an input of this command (<here>/uiuc/abc_10x7_0101xx_5000.txt)";
    QTest::newRow("import csv, the output a link to the input")
        << QStringList{"import", "csv", "<here>/in.csv", "-o", "<here>/link-to-in.xlsx"}
        << "<here>/link-to-in.xlsx: is also an input of this command (<here>/in.csv)";
    QTest::newRow("rank, the plot a link to the motor list")
        << rank +
               QStringList{"--motors", "<here>/motors.csv", "--plot", "<here>/link-to-motors.png"}
        << "<here>/link-to-motors.png: is also an input of this command (<here>/motors.csv)";
    QTest::newRow("rank, the motor list named as the plot")
        << rank + QStringList{"--motors", "<here>/motors.png", "--plot", "<here>/motors.png"}
        << "<here>/motors.png: is also an input of this command (<here>/motors.png)";
    const QStringList mission{
        "rank", "<here>/book.xlsx", "--mission", "<here>/mission.csv", "--density", "1.225"};
    QTest::newRow("rank, the plot a link to the mission")
        << mission + QStringList{"--plot", "<here>/link-to-mission.png"}
        << "<here>/link-to-mission.png: is also an input of this command (<here>/mission.csv)";
    QTest::newRow("rank, the plot a hard link of the mission")
        << mission + QStringList{"--plot", "<here>/mission-again.png"}
        << "<here>/mission-again.png: is also an input of this command (<here>/mission.csv)";
    QTest::newRow("rank, the plot a link to the book")
        << rank + QStringList{"--plot", "<here>/link-to-book.png"}
        << "<here>/link-to-book.png: is also an input of this command";
    QTest::newRow("export, points.csv a link to the book")
        << QStringList{"export", "<here>/book.xlsx", "-o", "<here>/out"}
        << "<here>/out/points.csv: is also an input of this command (<here>/book.xlsx)";
}

void tst_output_faults::inputs_are_never_replaced() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QTemporaryDir here;
    QVERIFY(here.isValid());
    const QString h = here.path();
    QVERIFY(QFile::copy(shipped_book_, h + "/book.xlsx"));
    QVERIFY(QDir().mkpath(h + "/apc") && QDir().mkpath(h + "/uiuc") && QDir().mkpath(h + "/out"));
    for (const char* table : {"PER3_105x45.dat", "PER3_10x7E.dat"}) {
        QVERIFY(QFile::copy(QString(QUORRIN_TEST_DATA_DIR "/apc/") + table, h + "/apc/" + table));
    }
    write_bytes(h + "/uiuc/abc_10x7_0101xx_5000.txt",
                "J CT CP eta\n0.2 0.1 0.05 0.4\n0.3 0.09 0.05 0.54\n");
    write_bytes(h + "/in.csv", stand_csv);
    const QByteArray motors = "name,kv,rm,i0,max_current\nA,900,0.1,0.5,30\n";
    write_bytes(h + "/motors.csv", motors);
    write_bytes(h + "/motors.png", motors);
    QVERIFY(QFile::link("in.csv", h + "/link-to-in.xlsx"));
    QVERIFY(QFile::link("motors.csv", h + "/link-to-motors.png"));
    write_bytes(h + "/mission.csv", "phase,duration,thrust,velocity\ncruise,600,1,20\n");
    QVERIFY(QFile::link("mission.csv", h + "/link-to-mission.png"));
    QVERIFY(::link(qPrintable(h + "/mission.csv"), qPrintable(h + "/mission-again.png")) == 0);
    QVERIFY(QFile::link("book.xlsx", h + "/link-to-book.png"));
    QVERIFY(QFile::link("../book.xlsx", h + "/out/points.csv"));
    const QMap<QString, QByteArray> before = tree(h);
    arguments.replaceInStrings("<here>", h);
    const ToolRun r = run(arguments);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QString(message).replace("<here>", h)), qPrintable(r.err));
    QVERIFY2(r.err.contains("nothing written"), qPrintable(r.err));
    QCOMPARE(tree(h), before);
}

// The backup is install's own file: a link there is replaced by the previous catalogue,
// and the file it named stays as it was.
void tst_output_faults::install_replaces_a_backup_link_not_its_target() {
    const QString user_file = dir_.filePath("notes.txt");
    write_bytes(user_file, "the user's own notes\n");
    QVERIFY(QFile::link(user_file, backup()));
    const QByteArray previous = bytes_of(installed());
    const ToolRun r = run({"install", book()});
    QCOMPARE(r.status, 0);
    QCOMPARE(bytes_of(user_file), QByteArray("the user's own notes\n"));
    QVERIFY(!QFileInfo(backup()).isSymLink());
    QCOMPARE(bytes_of(backup()), previous);
}

// A report that cannot be written is an error, with a message: nothing is lost silently.
void tst_output_faults::standard_output_on_a_full_disk_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("check") << QStringList{"check", "<shipped>"};
    QTest::newRow("check --json") << QStringList{"check", "<shipped>", "--json"};
    QTest::newRow("rank") << QStringList{"rank", "<shipped>", "--point",
                                         "1,25", "--density", "1.225"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("help of a command") << QStringList{"check", "--help"};
}

void tst_output_faults::standard_output_on_a_full_disk() {
    QFETCH(QStringList, arguments);
    arguments.replaceInStrings("<shipped>", shipped_book_);
    QProcess process;
    process.setStandardOutputFile("/dev/full");
    process.start(tool(), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains("standard output"), qPrintable(err));
}

// A SOURCE sheet that cannot be read: rank and export refuse the book, so check fails it
// and install leaves the installed catalogue as it was.
void tst_output_faults::unreadable_source_sheet_data() {
    QTest::addColumn<QStringList>("arguments");  // <book> is the book made below
    QTest::addColumn<QString>("message");
    QTest::newRow("check") << QStringList{"check", "<book>"}
                           << "error: <book>: sheet \"SOURCE\": xl/worksheets/sheet9.xml is not "
                              "well-formed XML";
    QTest::newRow("install") << QStringList{"install", "<book>"} << "<book> is not installed";
    QTest::newRow("rank") << QStringList{"rank", "<book>", "--point", "1,25", "--density", "1.225"}
                          << "<book>: sheet \"SOURCE\"";
    QTest::newRow("export") << QStringList{"export", "<book>", "-o", "<book>.tables"}
                            << "<book>: sheet \"SOURCE\"";
}

void tst_output_faults::unreadable_source_sheet() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    std::vector<testwb::RawSheet> raw =
        checkbooks::raw_sheets(checkbooks::sound_catalogue().sheets());
    raw.push_back({"SOURCE", testwb::sheet_xml("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\">")});
    const QString path = dir_.filePath("bad-source.xlsx");
    const std::string bytes = testwb::raw_workbook(raw);
    write_bytes(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const QMap<QString, QByteArray> before = tree(prefix_);
    arguments.replaceInStrings("<book>", path);
    const ToolRun r = run(arguments);
    QCOMPARE(r.status, 1);
    QVERIFY2((r.out + r.err).contains(QString(message).replace("<book>", path)),
             qPrintable(r.out + r.err));
    QCOMPARE(tree(prefix_), before);
}

// Outputs that are not regular files, or are an input, are refused by every writer and stay
// as they were.
void tst_output_faults::outputs_that_are_not_regular_files_data() {
    QTest::addColumn<QStringList>("arguments");  // <out> is the target made below
    QTest::addColumn<QString>("kind");           // fifo, folder, device, input
    QTest::addColumn<QString>("message");
    const QStringList import_csv{"import", "csv", "<dir>/in.csv", "-o", "<out>"};
    QTest::newRow("import csv to a FIFO") << import_csv << "fifo"
                                          << "is a FIFO (named pipe)";
    QTest::newRow("import csv to a folder") << import_csv << "folder"
                                            << "is a folder";
    QTest::newRow("import csv to a device") << import_csv << "device"
                                            << "is a character device";
    QTest::newRow("import csv over its input")
        << QStringList{"import", "csv", "<out>", "-o", "<out>"} << "input"
        << "is also an input of this command";
    QTest::newRow("import uiuc over its input")
        << QStringList{"import", "uiuc", "<out>", "-o", "<out>"} << "uiuc input"
        << "is also an input of this command";
    QTest::newRow("import apc over its input")
        << QStringList{"import", "apc", "<out>", "-o", "<out>"} << "apc input"
        << "is also an input of this command";
    QTest::newRow("export into a FIFO")
        << QStringList{"export", "<shipped>", "-o", "<dir>"} << "points fifo"
        << "is a FIFO (named pipe)";
    QTest::newRow("plot to a FIFO") << QStringList{"rank",      "<shipped>", "--point", "1,25",
                                                   "--density", "1.225",     "--plot",  "<out>"}
                                    << "png fifo"
                                    << "is a FIFO (named pipe)";
}

void tst_output_faults::outputs_that_are_not_regular_files() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QTemporaryDir here;
    QVERIFY(here.isValid());
    write_bytes(here.filePath("in.csv"), stand_csv);
    QString out = here.filePath("out.xlsx");
    if (kind == "points fifo") {
        out = here.filePath("points.csv");
    } else if (kind == "png fifo") {
        out = here.filePath("plot.png");
    } else if (kind == "uiuc input") {
        out = here.filePath("apce_10x7_rd0001_5000.txt");
    } else if (kind == "apc input") {
        out = here.filePath("PER3_10x7E.dat");
    }
    const QByteArray name = out.toLocal8Bit();
    if (kind.contains("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(out));
    } else if (kind == "device") {
        // The null device's numbers, in the test's own folder: never the real /dev.
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            QSKIP("device nodes cannot be made here (needs CAP_MKNOD)");
        }
    } else if (kind == "input") {
        write_bytes(out, stand_csv);
    } else if (kind == "apc input") {
        QVERIFY(QFile::copy(QUORRIN_TEST_DATA_DIR "/apc/PER3_10x7E.dat", out));
    } else {
        write_bytes(out, "J CT CP eta\n0.2 0.1 0.05 0.4\n0.3 0.09 0.05 0.54\n");
    }
    const QMap<QString, QByteArray> before = tree(here.path());
    struct stat node {};
    QCOMPARE(::lstat(name.constData(), &node), 0);
    for (QString& argument : arguments) {
        argument.replace("<out>", out).replace("<dir>", here.path());
        argument.replace("<shipped>", shipped_book_);
    }
    const ToolRun r = run(arguments);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(out + ": " + message), qPrintable(r.err));
    struct stat after {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    QCOMPARE(after.st_mode, node.st_mode);
    QCOMPARE(after.st_ino, node.st_ino);
    QCOMPARE(tree(here.path()), before);
    QCOMPARE(QDir(here.path())
                 .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                 .filter(".quorrin-"),
             QStringList());
}

// What the import would write must open in the window; if not, nothing is written and an
// earlier file at the output stays.
void tst_output_faults::import_refuses_books_the_window_refuses_data() {
    QTest::addColumn<QString>("propellers");  // an exported propellers.csv; empty: stand file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");  // after "<out>: not written; the window would..."
    const QString header = "index,name,diameter,pitch,first_point,last_point\n";
    // (--diameter nan made a book without propellers, and --pitch '' one without a pitch;
    // both are now refused as bad values before anything is read: see tst_catalogue_tool's
    // and tst_input_messages' messages.)
    QTest::newRow("first_point 0") << header + "1,12 X 6,12,6,0,2\n"
                                   << QStringList() << "sheet \"STARTNUM\", row 2: 0 is below 1";
    QTest::newRow("empty diameter") << header + "1,12 X 6,,6,1,1\n2,12 X 6,12,6,2,2\n"
                                    << QStringList() << "sheet \"DIAMETER\", row 2: empty cell";
}

void tst_output_faults::import_refuses_books_the_window_refuses() {
    QFETCH(QString, propellers);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const QTemporaryDir here;
    QVERIFY(here.isValid());
    QStringList arguments{"import", "csv"};
    if (propellers.isEmpty()) {
        write_bytes(here.filePath("in.csv"),
                    "Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n15,6000,8,0.3\n");
        arguments << here.filePath("in.csv");
    } else {
        // A pair of the old kind (no book line), edited by hand.
        write_bytes(here.filePath("propellers.csv"), propellers.toUtf8());
        write_bytes(here.filePath("points.csv"),
                    "row,v_mph,rpm,hp,eff\n1,10,5000,0.1,0.5\n2,20,5000,0.12,0.6\n");
        arguments << here.filePath("propellers.csv") << here.filePath("points.csv");
    }
    const QString out = here.filePath("out.xlsx");
    write_bytes(out, "earlier");
    const QMap<QString, QByteArray> before = tree(here.path());
    const ToolRun r = run(arguments + QStringList{"-o", out} + options);
    QCOMPARE(r.status, 1);
    QVERIFY2(
        r.err.contains(out + ": not written; the window would refuse it: " + out + ": " + message),
        qPrintable(r.err));
    QVERIFY2(!r.err.contains(".quorrin-"), qPrintable(r.err));
    QCOMPARE(tree(here.path()), before);
}

QTEST_GUILESS_MAIN(tst_output_faults)
#include "tst_output_faults.moc"
