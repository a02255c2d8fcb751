// The maker's performance tables: a table written here in their public layout
// (tests/data/apc), its damaged forms, and `import apc` run as the program, its book read
// back through the window's reader and checked.

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <string>

#include "core/catalogue/checks/checks.h"
#include "core/catalogue/importers/apc_table.h"
#include "core/catalogue/prop_tables.h"
#include "core/catalogue/source_sheet.h"
#include "core/catalogue/static_sheets.h"
#include "core/errors.h"
#include "gui/state/startup_design.h"
#include "tool_run.h"

namespace fs = std::filesystem;
using namespace quorrin;

namespace {

const fs::path kData = fs::path(QUORRIN_TEST_DATA_DIR) / "apc";

// Gives an empty string when the file cannot be opened, so a missing sample shows up later, in
// what parse_table makes of the empty text.
std::string read_file(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

// Runs the built program as a process of its own, so exit status, standard output and standard
// error are checked as a user would see them.
ToolRun run_tool(const QStringList& arguments) {
    return run_program(QUORRIN_CATALOGUE_EXE, arguments);
}

// A small table in the layout; rows give the data lines of its one block.
std::string table_text(const std::string& rows, const std::string& rpm_line = "PROP RPM = 3000") {
    return "  9x6 (PER3_9x6.dat)\n\n  header text\n\n  " + rpm_line +
           "\n\n  V J Pe Ct Cp PWR Torque Thrust PWR Torque Thrust THR/PWR Mach Reyn FOM\n"
           "  (mph) (Adv_Ratio) - - - (Hp) (In-Lbf) (Lbf) (W) (N-m) (N) (g/W) - - -\n\n" +
           rows;
}

const std::string good_row =
    "  5.0 0.2 0.40 0.10 0.05 0.010 0.20 0.30 7.5 0.02 1.30 17.6 0.10 20000 0.0\n";

}  // namespace

// The parser is tested in process, on the sample files and on texts built by table_text;
// command_end_to_end then runs the program on the whole folder and reads its workbook back. A slot
// ending in _data fills the rows for the slot it is named after, which Qt Test runs once per row.
class tst_import_apc : public QObject {
    Q_OBJECT

  private slots:
    void sample_table();
    void recognised_data();
    void recognised();
    void damaged_tables_data();
    void damaged_tables();
    void command_end_to_end();
};

// Two speed blocks: each with a static row and a last row cut to V and J, the first also a
// row at Pe = 0. V from the mph column, the RPM from the block, HP = W / 745.7, EFF = Pe.
void tst_import_apc::sample_table() {
    const fs::path file = kData / "PER3_105x45.dat";
    const apc::Table t = apc::parse_table(read_file(file), file.string());
    // The diameter is a number but the pitch stays text, so "4.5" and "7" are compared as written;
    // the variant is what follows the size, empty here and "E" for the second file.
    QCOMPARE(t.propeller.diameter, 10.5);
    QCOMPARE(t.propeller.pitch, std::string("4.5"));
    QCOMPARE(t.propeller.variant, std::string());
    QCOMPARE(t.blocks, std::size_t(2));
    // The counts add up to the rows read: 5 points, 2 static points, 1 row without efficiency and
    // 2 cut short make 10.
    QCOMPARE(t.rows, std::size_t(10));
    QCOMPARE(t.cut_short, std::size_t(2));
    // Each block's V = 0 row is its static point: thrust (N) and power (W) as given.
    QCOMPARE(t.static_rows, std::size_t(0));
    QCOMPARE(t.static_points, (std::vector<StaticPoint>{{1000, 0.193, 0.2}, {2000, 0.775, 1.8}}));
    QCOMPARE(t.no_efficiency, std::size_t(1));
    QCOMPARE(t.no_power, std::size_t(0));
    // Speed in mph, RPM, power in HP and efficiency. The power is left as a quotient instead of a
    // rounded decimal, so the expected value brings in no rounding of its own.
    const std::vector<StandPoint> expected{{1.1, 1000, 0.2 / 745.7, 0.29},
                                           {2.2, 1000, 0.2 / 745.7, 0.54},
                                           {3.3, 1000, 0.2 / 745.7, 0.68},
                                           {2.2, 2000, 1.6 / 745.7, 0.295},
                                           {4.4, 2000, 1.5 / 745.7, 0.545}};
    QCOMPARE(t.points, expected);

    const fs::path suffixed = kData / "PER3_10x7E.dat";
    const apc::Table e = apc::parse_table(read_file(suffixed), suffixed.string());
    QCOMPARE(e.propeller.diameter, 10.0);
    QCOMPARE(e.propeller.pitch, std::string("7"));
    QCOMPARE(e.propeller.variant, std::string("E"));
}

void tst_import_apc::recognised_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("table");
    QTest::newRow("table") << QString::fromStdString(table_text(good_row)) << true;
    QTest::newRow("no size on line 1")
        << QString::fromStdString("Index of the tables\nPROP RPM = 3000\n") << false;
    QTest::newRow("no speed block") << "  9x6 (PER3_9x6.dat)\nnothing more\n" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a UIUC run file") << "J CT CP eta\n0.1 0.09 0.05 0.2\n" << false;
}

void tst_import_apc::recognised() {
    QFETCH(QString, text);
    QFETCH(bool, table);
    QCOMPARE(apc::looks_like_table(text.toStdString()), table);
}

void tst_import_apc::damaged_tables_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("row of another length")
        << QString::fromStdString(table_text(good_row + "  6.0 0.3 0.5 0.1\n"))
        << "t.dat:11: 4 columns where the header has 15";
    // The row keeps its 15 columns, so it passes the column count and fails on the value of its
    // third column, Pe.
    QTest::newRow("text in a number column")
        << QString::fromStdString(
               table_text("  5.0 0.2 n/a 0.10 0.05 0.010 0.20 0.30 7.5 0.02 1.30 17.6 0.10 1 0\n"))
        << "t.dat:10: column Pe: \"n/a\" is not a number";
    QTest::newRow("block at no RPM") << QString::fromStdString(table_text(good_row, "PROP RPM = 0"))
                                     << "t.dat:5: the block's RPM \"0\" is not a number above 0";
    QTest::newRow("header of another layout")
        << QString::fromStdString("  9x6\nPROP RPM = 3000\nJ CT CP eta\n")
        << "t.dat:3: a column header \"V J Pe Ct Cp PWR ...\" is due";
    QTest::newRow("units line missing")
        << QString::fromStdString("  9x6\nPROP RPM = 3000\nV J Pe PWR\n" + good_row)
        << "t.dat:4: the units line";
}

void tst_import_apc::damaged_tables() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        // Reaching the line after this call means that the damaged text was accepted. An exception
        // other than CatalogueError is not caught here and fails the test too.
        apc::parse_table(text.toStdString(), "t.dat");
        QFAIL("no error");
    } catch (const CatalogueError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
}

// The sample folder: two tables and a text file that is none, skipped and named (exit 0)
// or an error with --strict. The book opens in the window's reader, names its propellers
// with the make and model, records the points as the maker's computed ones, and passes
// check.
void tst_import_apc::command_end_to_end() {
    QTemporaryDir dir;
    const QString out = dir.filePath("apc.xlsx");
    const QString folder = QString::fromStdString(kData.string());
    const ToolRun run = run_tool({"import", "apc", folder, "-o", out});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.isEmpty());
    // Totals over both tables: 5 + 1 points and 2 + 1 static points. The dropped rows are those
    // that sample_table counts in the first table.
    QVERIFY2(run.err.contains(folder + ": 2 tables, 6 points and 3 static points; dropped 1 row "
                                       "with Pe <= 0 and 2 rows cut short; skipped 1 file\n"),
             qPrintable(run.err));
    // PER3_10x7E has a single RPM block, so its static point is read but not written: 3 static
    // points were found and 2 reach the book.
    QVERIFY2(run.err.contains("left out 1 static point of propellers with one RPM block only"),
             qPrintable(run.err));
    QVERIFY2(run.err.contains("  skipped " + folder + "/index.txt: not a performance table"),
             qPrintable(run.err));
    QVERIFY2(run.err.contains("catalogue: 2 propellers, 6 points, airspeed 1.10 to 4.40 mph, "
                              "1000 to 2000 RPM; static data for 1 propeller (2 points, 1000 to "
                              "2000 RPM)\n"),
             qPrintable(run.err));

    const PropTables t = read_prop_tables(out.toStdString(), {});
    QCOMPARE(prop_names(t), std::vector<std::string>({"10.5 X 4.5 apc", "10.0 X 7 apc E"}));
    // Row numbers count from 1 and include both ends: the first propeller has rows 1 to 5, the
    // second row 6 alone.
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1, 6}));
    QCOMPARE(t.ENDNUM.values, std::vector<double>({5, 6}));
    QCOMPARE(t.RPM.values, std::vector<double>({1000, 1000, 1000, 2000, 2000, 2000}));
    PropTables with_static = t;
    // The static sheets are read by a call of their own, which adds to tables already loaded; a
    // copy is filled so that t stays as read_prop_tables gave it.
    read_static_sheets(out.toStdString(), with_static);
    QCOMPARE(with_static.S_RPM.values, std::vector<double>({1000, 2000}));
    QCOMPARE(with_static.S_THRUST.values, std::vector<double>({0.193, 0.775}));
    QCOMPARE(with_static.S_POWER.values, std::vector<double>({0.2, 1.8}));
    // Unlike STARTNUM and ENDNUM, this range counts from 0 and its end is exclusive: rows 0 and 1
    // for the first propeller, none for the second.
    QCOMPARE(static_rows(with_static, 0).last, std::size_t(2));
    QCOMPARE(static_rows(with_static, 1).last, std::size_t(0));
    QCOMPARE(read_source_sheet(out.toStdString(), 2),
             std::vector<std::string>({"maker's performance table, computed (PER3_105x45.dat)",
                                       "maker's performance table, computed (PER3_10x7E.dat)"}));
    const CheckReport report = check_catalogue(out.toStdString(), quorrin::startup_design_point());
    QVERIFY2(report.window_opens(), report.refusal.c_str());
    QVERIFY(report.passed(false));
    // check and rank show where the points come from.
    const ToolRun checked = run_tool({"check", out});
    QCOMPARE(checked.status, 0);
    QVERIFY2(checked.out.contains("source: maker's performance table, computed "
                                  "(PER3_10x7E.dat): 1 propeller\n"),
             qPrintable(checked.out));
    const ToolRun checked_json = run_tool({"check", out, "--json"});
    QVERIFY2(checked_json.out.contains("\"source\": \"maker's performance table, computed "
                                       "(PER3_105x45.dat)\""),
             qPrintable(checked_json.out));
    const ToolRun ranked = run_tool({"rank", out, "--thrust", "0.1", "--velocity", "1.5",
                                     "--density", "1.2", "--format", "json"});
    QCOMPARE(ranked.status, 0);
    QVERIFY2(ranked.out.contains("\"source\": \"maker's performance table, computed "
                                 "(PER3_10x7E.dat)\""),
             qPrintable(ranked.out));

    // The first run's book has to go, or the last check of this test would find it and say nothing
    // about the strict run.
    QFile::remove(out);
    const ToolRun strict = run_tool({"import", "apc", folder, "-o", out, "--strict"});
    QCOMPARE(strict.status, 1);
    QVERIFY2(strict.err.contains(folder + "/index.txt: not a performance table"),
             qPrintable(strict.err));
    QVERIFY(!QFile::exists(out));
}

QTEST_APPLESS_MAIN(tst_import_apc)
#include "tst_import_apc.moc"
