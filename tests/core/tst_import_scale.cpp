// Imports and the check do work in proportion to the propellers: four times the propellers
// take at most five times the instructions, where a search over all propellers for each one
// would take about sixteen. The instructions are counted by valgrind's callgrind, a count
// that neither other work on the machine nor the memory caches change: the test runs itself
// under callgrind, once for each piece of work (`--work STEP FILE`) and once doing nothing,
// whose count (the start of the process) is taken off the others. Skipped where valgrind is
// not installed; labelled slow, so that the sanitizer builds, which valgrind cannot run,
// leave it out.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue/checks/checks.h"
#include "core/catalogue/importers/apc_import.h"
#include "core/catalogue/importers/csv_import.h"
#include "core/catalogue/importers/uiuc_import.h"
#include "core/catalogue/writer.h"
#include "core/errors.h"
#include "import_scale_inputs.h"

namespace {

constexpr std::size_t small_size = 10000;
constexpr std::size_t large_size = 40000;

// One piece of work on FILE, as the command it stands for does it; prints how many
// propellers it found (a check: whether it passed). STEP "none" does nothing.
int run_work(std::string_view step, const std::filesystem::path& file) {
    try {
        if (step == "stand" || step == "static") {
            std::printf("%zu\n", quorrin::import_csv_files({file}, {}).tables.DIAMETER.size());
        } else if (step == "volume" || step == "unsized") {
            std::printf("%zu\n", quorrin::uiuc::import_uiuc({file}).propellers);
        } else if (step == "apc") {
            std::printf("%zu\n", quorrin::apc::import_tables({file}, {}).tables.DIAMETER.size());
        } else if (step == "write") {
            const quorrin::PropTables tables = quorrin::import_csv_files({file}, {}).tables;
            quorrin::write_catalogue(tables, file.parent_path() / "written.xlsx");
            std::printf("%zu\n", tables.DIAMETER.size());
        } else if (step == "check") {
            std::printf("%s\n", quorrin::check_catalogue(file, {1, 25, 1.225}).passed(true)
                                    ? "passed"
                                    : "failed");
        } else if (step != "none") {
            return 2;
        }
    } catch (const quorrin::CatalogueError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// A test-stand file of n propellers, each with static rows at two speeds, every other one
// with forward-flight rows too.
std::string stand_with_static_rows(std::size_t propellers) {
    std::string text = "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N\xC2\xB7m)\n";
    for (std::size_t i = 0; i < propellers; ++i) {
        const std::string size = quorrin::bench::scale_size(i);
        text += size + ",0,5000,4.0,0.15\n" + size + ",0,6000,5.5,0.2\n";
        if (i % 2 == 0) {
            text += size + ",10,6000,5.0,0.2\n" + size + ",11,6000,4.9,0.2\n";
        }
    }
    return text;
}

bool write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    return out.good();
}

// A folder of a volume export of n propellers of one family and a run file for each of n / 4
// propellers of that family whose names give no size, at RPMs the export has none of: each
// exported propeller is looked up among the no-size runs of its family.
bool unsized_runs_folder(const std::filesystem::path& folder, std::size_t propellers) {
    std::filesystem::create_directories(folder);
    if (!write_text(folder / "volume.csv", quorrin::bench::volume_csv_of(propellers))) {
        return false;
    }
    for (std::size_t i = 0; i < propellers / 4; ++i) {
        const std::string name =
            "zz_u" + std::to_string(i) + "_0001xx_" + std::to_string(7000 + i) + ".txt";
        if (!write_text(folder / name, "J CT CP eta\n0.2 0.09 0.05 0.36\n")) {
            return false;
        }
    }
    return true;
}

struct Count {
    double instructions = 0;
    QString output;  // the work's standard output, trimmed
    QString error;   // why there is no count
};

// The instructions this test program runs for `--work step file`, all its threads included.
Count instructions_of(const QString& valgrind, const QString& folder, const QString& step,
                      const QString& file) {
    const QString counts = folder + "/callgrind." + step + "." + QFileInfo(file).baseName();
    QProcess child;
    child.start(valgrind, {"--tool=callgrind", "--cache-sim=no", "--branch-sim=no",
                           "--callgrind-out-file=" + counts,
                           QCoreApplication::applicationFilePath(), "--work", step, file});
    Count count;
    if (!child.waitForFinished(900000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        count.error = QString("%1 %2 under valgrind: exit %3: %4")
                          .arg(step, file)
                          .arg(child.exitCode())
                          .arg(QString::fromLocal8Bit(child.readAllStandardError()).right(2000));
        return count;
    }
    count.output = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    QFile totals(counts);
    if (!totals.open(QIODevice::ReadOnly)) {
        count.error = "no callgrind output " + counts;
        return count;
    }
    // "summary: N" (or "totals: N"): the instructions of the whole run.
    static const QRegularExpression total(R"(^(?:summary|totals):\s*(\d+)\s*$)",
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = total.match(QString::fromLatin1(totals.readAll()));
    if (!match.hasMatch()) {
        count.error = "no total in " + counts;
        return count;
    }
    count.instructions = match.captured(1).toDouble();
    return count;
}

}  // namespace

class tst_import_scale : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void linear_in_the_propellers_data();
    void linear_in_the_propellers();

  private:
    QTemporaryDir dir_;
    QString valgrind_;
    double start_ = 0;  // the instructions of a run that does no work
};

void tst_import_scale::initTestCase() {
    valgrind_ = QStandardPaths::findExecutable("valgrind");
    if (valgrind_.isEmpty()) {
        QSKIP("valgrind is not installed: no instruction counts");
    }
    QVERIFY(dir_.isValid());
    const Count none = instructions_of(valgrind_, dir_.path(), "none", dir_.path() + "/none");
    QVERIFY2(none.error.isEmpty(), qPrintable(none.error));
    start_ = none.instructions;
}

void tst_import_scale::linear_in_the_propellers_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("import csv (test-stand file)") << "stand";
    QTest::newRow("import csv (static rows)") << "static";
    QTest::newRow("import uiuc (volume export)") << "volume";
    QTest::newRow("import uiuc (runs whose names give no size)") << "unsized";
    QTest::newRow("import apc (a folder of tables, a file each)") << "apc";
    QTest::newRow("import csv and write the book") << "write";
    QTest::newRow("check") << "check";
}

void tst_import_scale::linear_in_the_propellers() {
    QFETCH(QString, step);
    const std::filesystem::path folder = dir_.path().toStdString();
    double work[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const std::size_t propellers = k == 0 ? small_size : large_size;
        const std::filesystem::path input =
            folder / (step.toStdString() + std::to_string(propellers) + ".csv");
        std::filesystem::path worked_on = input;
        QString expected = QString::number(propellers);
        if (step == "stand" || step == "write") {
            QVERIFY(write_text(input, quorrin::bench::stand_csv_of(propellers)));
        } else if (step == "apc") {
            worked_on = folder / ("apc" + std::to_string(propellers));
            std::filesystem::create_directories(worked_on);
            for (std::size_t i = 0; i < propellers; ++i) {
                QVERIFY(write_text(worked_on / ("PER3_" + std::to_string(i) + ".dat"),
                                   quorrin::bench::apc_table_of(i)));
            }
        } else if (step == "unsized") {
            worked_on = folder / ("unsized" + std::to_string(propellers));
            QVERIFY(unsized_runs_folder(worked_on, propellers));
        } else if (step == "static") {
            QVERIFY(write_text(input, stand_with_static_rows(propellers)));
        } else if (step == "volume") {
            QVERIFY(write_text(input, quorrin::bench::volume_csv_of(propellers)));
        } else {
            QVERIFY(write_text(input, quorrin::bench::stand_csv_of(propellers)));
            worked_on = folder / ("book" + std::to_string(propellers) + ".xlsx");
            quorrin::write_catalogue(quorrin::import_csv_files({input}, {}).tables, worked_on);
            expected = "passed";
        }
        const Count count = instructions_of(valgrind_, dir_.path(), step,
                                            QString::fromStdString(worked_on.string()));
        QVERIFY2(count.error.isEmpty(), qPrintable(count.error));
        QCOMPARE(count.output, expected);
        work[k] = count.instructions - start_;
        QVERIFY(work[k] > 0);
    }
    const double ratio = work[1] / work[0];
    qInfo("%s: %zu propellers %.4g instructions, %zu: %.4g, %.2f times", qPrintable(step),
          small_size, work[0], large_size, work[1], ratio);
    QVERIFY2(ratio <= 5.0, qPrintable(QString("%1 propellers took %2 times the instructions of %3")
                                          .arg(large_size)
                                          .arg(ratio, 0, 'f', 2)
                                          .arg(small_size)));
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--work") {
        return run_work(argv[2], argv[3]);
    }
    QCoreApplication app(argc, argv);
    tst_import_scale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_import_scale.moc"
