// Every command of the catalogue tool given inputs that are not regular files or not text:
// each is refused at once (a run that hangs fails on the timeout instead of blocking the
// suite), with a message naming the file, exit status 1 and no output written.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "core/input_file.h"
#include "tool_run.h"

namespace {

constexpr int timeout_ms = 20000;

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush();
}

}  // namespace

class tst_hostile_inputs : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void not_regular_files_data();
    void not_regular_files();
    void not_text_data();
    void not_text();
    void text_accepted_data();
    void text_accepted();
    void cleanupTestCase();

  private:
    QTemporaryDir dir_;
    QString prefix_;

    QString tool() const { return prefix_ + "/bin/quorrin-catalogue"; }
    QString out() const { return dir_.filePath("out"); }
    ToolRun run(const QStringList& arguments) const {
        return run_program(tool(), arguments, QProcessEnvironment::systemEnvironment(), timeout_ms,
                           dir_.path());
    }
};

// The tool is copied into a private tree, so that install has a resource folder of its own.
void tst_hostile_inputs::initTestCase() {
    QVERIFY(dir_.isValid());
    prefix_ = dir_.filePath("prefix");
    QVERIFY(QDir().mkpath(prefix_ + "/bin"));
    QVERIFY(QDir().mkpath(prefix_ + "/share/quorrin"));
    QVERIFY(QFile::copy(QUORRIN_CATALOGUE_EXE, tool()));
    QVERIFY(QFile::setPermissions(tool(), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
    QVERIFY(QFile::copy(QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx",
                        prefix_ + "/share/quorrin/PROP_DATA.xlsx"));
}

// Each kind of path with each command that reads an input.
void tst_hostile_inputs::not_regular_files_data() {
    QTest::addColumn<QStringList>("arguments");  // {} stands for the input
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("fragment");

    const QString fifo = dir_.filePath("pipe.xlsx");
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
    const QString loop = dir_.filePath("loop.xlsx");
    QVERIFY(QFile::link(loop, loop));
    // Over the size limit without taking the space: a file that is one hole.
    const QString huge = dir_.filePath("huge.csv");
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(static_cast<qint64>(quorrin::max_input_bytes) + 1));
    }
    const struct {
        const char* name;
        QString path;
        QString fragment;
    } inputs[] = {
        {"FIFO", fifo, "not a regular file (a FIFO (named pipe))"},
        {"device", "/dev/zero", "not a regular file (a device)"},
        {"folder", dir_.filePath("prefix"), "not a regular file (a folder)"},
        {"symlink loop", loop, "a loop of symbolic links"},
        {"over the size limit", huge,
         "the file is larger than the limit of " + QString::number(quorrin::max_input_bytes) +
             " bytes"},
    };
    const struct {
        const char* name;
        QStringList arguments;
    } commands[] = {
        {"check", {"check", "{}"}},
        {"install", {"install", "{}"}},
        {"export", {"export", "{}", "-o", out()}},
        {"rank", {"rank", "{}", "--thrust", "10", "--velocity", "10", "--density", "1.2"}},
        {"import csv", {"import", "csv", "{}", "-o", out() + ".xlsx"}},
    };
    for (const auto& input : inputs) {
        for (const auto& command : commands) {
            QTest::newRow(qPrintable(QString("%1, %2").arg(command.name, input.name)))
                << command.arguments << input.path << input.fragment;
        }
    }
    // import uiuc takes a single file by its name before reading it, and lists a folder
    // instead of reading it: the same kinds under run file names.
    QVERIFY(QDir().mkpath(dir_.filePath("uiuc")));
    const QString run_fifo = dir_.filePath("uiuc/apce_10x7_0001rd_4000.txt");
    QVERIFY(::mkfifo(run_fifo.toLocal8Bit().constData(), 0600) == 0);
    const QString run_device = dir_.filePath("uiuc/apce_10x7_0002rd_4000.txt");
    QVERIFY(QFile::link("/dev/zero", run_device));
    const QString run_loop = dir_.filePath("uiuc/apce_10x7_0003rd_4000.txt");
    QVERIFY(QFile::link(run_loop, run_loop));
    const QString run_huge = dir_.filePath("uiuc/apce_10x7_0004rd_4000.txt");
    QVERIFY(QFile::link(huge, run_huge));
    const QStringList uiuc{"import", "uiuc", "{}", "-o", out() + ".xlsx"};
    QTest::newRow("import uiuc, FIFO") << uiuc << run_fifo << inputs[0].fragment;
    QTest::newRow("import uiuc, device") << uiuc << run_device << inputs[1].fragment;
    QTest::newRow("import uiuc, symlink loop") << uiuc << run_loop << inputs[3].fragment;
    QTest::newRow("import uiuc, over the size limit") << uiuc << run_huge << inputs[4].fragment;
    // import apc reads a file given by any name; a folder is searched, not read.
    const QStringList apc{"import", "apc", "{}", "-o", out() + ".xlsx"};
    for (const std::size_t k : {0, 1, 3, 4}) {
        QTest::newRow(qPrintable(QString("import apc, %1").arg(inputs[k].name)))
            << apc << inputs[k].path << inputs[k].fragment;
    }
}

void tst_hostile_inputs::not_regular_files() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, input);
    QFETCH(QString, fragment);
    arguments.replaceInStrings("{}", input);
    const QByteArray installed = [&] {
        QFile f(prefix_ + "/share/quorrin/PROP_DATA.xlsx");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const ToolRun r = run(arguments);
    QVERIFY2(r.status != -1, "the command did not finish");
    QCOMPARE(r.status, 1);
    // check reports on standard output, the others on standard error.
    const QString said = r.out + r.err;
    QVERIFY2(said.contains(input + ": "), qPrintable(said));
    QVERIFY2(said.contains(fragment), qPrintable(said));
    QVERIFY(!QFile::exists(out()));
    QVERIFY(!QFile::exists(out() + ".xlsx"));
    QFile f(prefix_ + "/share/quorrin/PROP_DATA.xlsx");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), installed);
}

// Text that is not UTF-8, holds NUL, is UTF-16 or has an overlong line: refused naming the
// file and the line, for stand tables and UIUC files alike.
void tst_hostile_inputs::not_text_data() {
    QTest::addColumn<QString>("command");  // "csv" or "uiuc"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // after "NAME: "
    const QByteArray stand = "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N\xc2\xb7m)\n";
    const QByteArray run_header = "J CT CP eta\n";
    const QString not_utf8 =
        "bytes that are not UTF-8 text (is the file in another encoding? save it as UTF-8)";
    const QString nul = "a NUL byte, which text never holds (is it a binary file?)";
    QTest::newRow("stand, Latin-1 label")
        << "csv"
        << "stand.csv" << QByteArray(stand + "12x6,15,6000,8,0.3\n12x6 M\xfcller,1,2,3,4\n")
        << ":3: " + not_utf8;
    QTest::newRow("stand, NUL in a pitch")
        << "csv"
        << "stand.csv" << QByteArray(stand + QByteArray("12x6\0E,15,6000,8,0.3\n", 21))
        << ":2: " + nul;
    QTest::newRow("stand, UTF-16")
        << "csv"
        << "stand.csv" << QByteArray("\xff\xfeP\0r\0o\0", 8)
        << ":1: the text is UTF-16 (it starts with a UTF-16 byte order mark); save it as "
           "UTF-8 and try again";
    QTest::newRow("stand, overlong line")
        << "csv"
        << "stand.csv"
        << QByteArray(stand + "12x6,15,6000,8,0.3" +
                      QByteArray(static_cast<qsizetype>(quorrin::max_line_bytes), ' ') + "\n")
        << ":2: the line is longer than the limit of " + QString::number(quorrin::max_line_bytes) +
               " bytes";
    QTest::newRow("run file, Latin-1")
        << "uiuc"
        << "apce_10x7_0001rd_4000.txt"
        << QByteArray(run_header + "0.1 0.09 0.05 0.2\n0.2 0.08\xa0 0.05 0.3\n")
        << ":3: " + not_utf8;
    QTest::newRow("volume export, NUL")
        << "uiuc"
        << "volume9_exp.csv" << QByteArray("PropName,J,N,CT,CP,eta\n\0", 24) << ":2: " + nul;
    QTest::newRow("run file name in Latin-1")
        << "uiuc" << QString::fromLatin1("gr\xfcn_10x7_0001rd_4000.txt")
        << QByteArray(run_header + "0.1 0.09 0.05 0.2\n")
        << "the file's name is not UTF-8 text (rename the file in UTF-8)";
}

void tst_hostile_inputs::not_text() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // A name that is not UTF-8 cannot be passed as an argument: its folder is, and the
    // import lists the file in it.
    const QString folder = dir_.filePath("text");
    QVERIFY(QDir(folder).removeRecursively() && QDir().mkpath(folder));
    const QByteArray native = folder.toUtf8() + "/" + name.toLatin1();
    std::FILE* raw = std::fopen(native.constData(), "wb");
    QVERIFY(raw != nullptr);
    const auto remove = qScopeGuard([&] { ::unlink(native.constData()); });
    QCOMPARE(std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), raw),
             static_cast<std::size_t>(bytes.size()));
    QCOMPARE(std::fclose(raw), 0);
    const QString path = name.toLatin1() == name.toUtf8() ? folder + "/" + name : folder;
    const QStringList arguments{"import", command, path, "-o", out() + ".xlsx"};
    const ToolRun r = run(arguments);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(out() + ".xlsx"));
}

// A UTF-8 byte order mark is no refusal: before a stand header, a run file's header or a
// volume export's.
void tst_hostile_inputs::text_accepted_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray bom = "\xef\xbb\xbf";
    QTest::newRow("stand") << "csv"
                           << "bom.csv"
                           << QByteArray(
                                  bom +
                                  "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N\xc2\xb7m)\n"
                                  "12x6,15,6000,8,0.3\n");
    QTest::newRow("run file") << "uiuc"
                              << "apce_10x7_0001rd_4000.txt"
                              << QByteArray(bom + "J CT CP eta\r\n0.1 0.09 0.05 0.2\r\n");
    QTest::newRow("volume export")
        << "uiuc"
        << "volume9_exp.csv"
        << QByteArray(bom +
                      "PropName,BladeName,Family,B,D,P,J,N,CT,CP,eta\n"
                      "aa 9.0x6.0 - 2,aa 9.0x6.0,aa,2,9.0,6.0,0.3,4000,0.1,0.05,0.6\n");
}

void tst_hostile_inputs::text_accepted() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(name);
    QVERIFY(write_bytes(path, bytes));
    const ToolRun r = run({"import", command, path, "-o", out() + ".xlsx"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(QFile::exists(out() + ".xlsx"));
    QVERIFY(QFile::remove(out() + ".xlsx"));
    QFile::remove(path);
}

// Links, FIFOs and the hole-filled file go first, for QTemporaryDir to remove the rest.
void tst_hostile_inputs::cleanupTestCase() {
    for (const char* name : {"pipe.xlsx", "loop.xlsx", "huge.csv", "uiuc/apce_10x7_0001rd_4000.txt",
                             "uiuc/apce_10x7_0002rd_4000.txt", "uiuc/apce_10x7_0003rd_4000.txt",
                             "uiuc/apce_10x7_0004rd_4000.txt"}) {
        ::unlink(dir_.filePath(name).toLocal8Bit().constData());
    }
}

QTEST_APPLESS_MAIN(tst_hostile_inputs)
#include "tst_hostile_inputs.moc"
