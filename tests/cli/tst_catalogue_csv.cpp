// quorrin-catalogue export and import csv, run as the program: round trips of whole
// catalogues cell for cell, a test-stand import read back through the window's reader,
// and bad inputs (exit status 1, a message naming the file and line, no output left).

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "core/catalogue/importers/csv.h"
#include "core/catalogue/importers/exported_csv.h"
#include "core/catalogue/importers/text_lines.h"
#include "core/catalogue/prop_tables.h"
#include "core/catalogue/reader/workbook.h"
#include "core/catalogue/source_sheet.h"
#include "core/catalogue/static_sheets.h"
#include "core/catalogue/writer.h"
#include "tool_run.h"

using namespace quorrin;

namespace {

// The names first_difference walks through. SOURCE and the static data sheets are not among them,
// so a difference there goes unnoticed by it; the tests that care compare those separately.
const char* const sheets[] = {"DIAMETER", "PITCH", "STARTNUM", "ENDNUM", "V", "RPM", "HP", "EFF"};

using Run = ToolRun;

// Runs the built tool as a separate process. The tests read three things from the result: status
// (0 done, 1 bad input or failure, 2 wrong usage), out and err. The import and export reports come
// on err, the output of check on out.
Run run_tool(const QStringList& arguments) {
    return run_program(QUORRIN_CATALOGUE_EXE, arguments);
}

// Compares bits instead of using ==, because the tables hold NaN for empty cells and NaN == NaN is
// false. It is also stricter than ==: 0.0 and -0.0 differ here, as do two NaNs with different
// bits.
bool same_double(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares the eight sheets of two workbooks cell for cell: kind, text and the number's
// bits. Returns the first difference, or an empty text.
QString first_difference(const std::string& a_path, const std::string& b_path) {
    const Workbook a(a_path);
    const Workbook b(b_path);
    for (const char* sheet : sheets) {
        const std::vector<Cell> x = a.column_a(sheet);
        const std::vector<Cell> y = b.column_a(sheet);
        // The lengths must agree before the loop, which indexes y with x's positions. A table that
        // came back one row short is reported here as a row count.
        if (x.size() != y.size()) {
            return QString("sheet %1: %2 rows against %3").arg(sheet).arg(x.size()).arg(y.size());
        }
        for (std::size_t k = 0; k < x.size(); ++k) {
            // The kind is compared as well as the content, so a diameter stored as the text "12"
            // that came back as the number 12 counts as a difference.
            const bool same = x[k].kind == y[k].kind && x[k].text == y[k].text &&
                              same_double(x[k].number, y[k].number);
            if (!same) {
                // The row is k + 2 because entry 0 stands in worksheet row 2, below the sheet's
                // name in row 1. The numbers are printed with 17 significant digits, enough to
                // tell any two finite doubles apart; with fewer, both sides of a last-bit
                // difference could read the same.
                return QString("sheet %1, row %2: \"%3\" %4 against \"%5\" %6")
                    .arg(sheet)
                    .arg(k + 2)
                    .arg(QString::fromStdString(x[k].text))
                    .arg(x[k].number, 0, 'g', 17)
                    .arg(QString::fromStdString(y[k].text))
                    .arg(y[k].number, 0, 'g', 17);
            }
        }
    }
    return {};
}

// The cell comparison of first_difference for two columns already in memory, used where one side
// was read from CSV and has no workbook to open.
bool same_cells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].kind != b[k].kind || a[k].text != b[k].text ||
            !same_double(a[k].number, b[k].number)) {
            return false;
        }
    }
    return true;
}

// The whole flag is part of the comparison, so a table with equal values still fails when one side
// is marked as whole numbers and the other is not.
bool same_numbers(const NumberArray& a, const NumberArray& b) {
    if (a.whole != b.whole || a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (!same_double(a.values[k], b.values[k])) {
            return false;
        }
    }
    return true;
}

// The file is closed when the function returns, so a tool started afterwards reads the complete
// text. If it cannot be opened, QVERIFY records the failure and leaves this helper, but not the
// test that called it.
void write_text(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Leaves the number at 0, and number() below leaves the text empty. The comparisons look at both
// fields whatever the kind, so the unused one needs a fixed value.
Cell text(const std::string& t) {
    return Cell{Cell::Kind::Text, 0, t};
}

Cell number(double x) {
    return Cell{Cell::Kind::Number, x, {}};
}

// Leaves whole false even when the values are whole numbers. That does not matter to a book that
// is written and then compared through its read-back tables; a test that compares its own tables
// with read-back ones must set the flag first.
NumberArray numbers(std::vector<double> values) {
    NumberArray array;
    array.values = std::move(values);
    array.whole = false;
    return array;
}

// A small book with what the CSV pair must carry exactly: text diameters (one that reads
// as a number), fractional diameters, a boolean, pitch texts with a comma and a quote,
// numbers that need 17 digits, empty point cells inside a table and a shorter HP table.
// Written by the catalogue writer, which keeps every double.
void write_crafted_book(const std::string& path) {
    // NaN marks an empty cell. Row 3 of the points has no airspeed and comes out as
    // "3,,6000.5,0.3,0.7".
    const double nan = std::nan("");
    PropTables t;
    t.DIAMETER = {text("12"), number(12.5), text("7 in"), number(0.1 + 0.7),
                  Cell{Cell::Kind::Boolean, 1, {}}};
    t.PITCH = {text("6, thin"), text("4.5"), text("8\" wide"), text("3"), text("2")};
    // First and last point of each propeller, counted from 1 with both ends included: rows 1 to 2,
    // row 3, rows 4 to 5, and row 6 for both of the last two. So the book also covers a block of
    // one point and two propellers sharing a point.
    t.STARTNUM = numbers({1, 3, 4, 6, 6});
    t.ENDNUM = numbers({2, 3, 5, 6, 6});
    t.V = numbers({10, 0.1 + 0.2, nan, 30.5, 1e-7, 40});
    t.RPM = numbers({5000, 5000, 6000.5, nan, 7000, 8000});
    // Five entries against the six of V and RPM. Point 6 has no horsepower cell at all, and its
    // exported line still needs the empty field: "6,40,8000,,0.7".
    t.HP = numbers({0.1, 1.0 / 3.0, 0.3, 0.4, 0.5});
    // The largest double within the bound of a measured ratio: 16 digits of shortest text.
    t.EFF = numbers({0.5, 0.6, 0.7, std::nextafter(quorrin::max_table_value, 0.0), 0.65, 0.7});
    // One text per propeller: with commas, with quotes, empty, and "12", which must come back as
    // text and not as a number.
    t.SOURCE = {"UIUC propeller data, measured (a.csv, b.csv)", "said \"so\"", "", "12",
                "test-stand export, measured"};
    write_catalogue(t, path);
}

}  // namespace

// Qt Test runs a slot once per row of the _data slot of the same name, or once if there is none.
// The class has no members, and slots that need files make their own temporary folder, removed
// when the slot ends, so no slot depends on another having run. Because the Q_OBJECT class stands
// in a .cpp file, the generated .moc file has to be included below it.
class tst_catalogue_csv : public QObject {
    Q_OBJECT

  private slots:
    void round_trip_data();
    void round_trip();
    void exported_fields();
    void static_data_round_trip();
    void stand_import();
    void doubtful_size_warned();
    void bad_inputs_data();
    void bad_inputs();
    void export_failures();
    void usage_errors_data();
    void usage_errors();
};

void tst_catalogue_csv::round_trip_data() {
    QTest::addColumn<QString>("book");    // empty: the crafted one
    QTest::addColumn<bool>("installed");  // export without BOOK
    QTest::newRow("shipped catalogue") << QUORRIN_SHIPPED_RESOURCE_DIR "/PROP_DATA.xlsx" << false;
    QTest::newRow("installed catalogue") << QUORRIN_SHIPPED_RESOURCE_DIR "/PROP_DATA.xlsx" << true;
    QTest::newRow("crafted book") << QString() << false;
}

// Takes a book through export and import, then compares at three places: the workbook's cells, the
// tables read straight from the two CSV files, and the source texts. When the workbooks differ,
// running the CSV comparison by hand tells whether the export or the import lost something, since
// QVERIFY2 stops the slot at the first difference.
void tst_catalogue_csv::round_trip() {
    QFETCH(QString, book);
    QFETCH(bool, installed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (book.isEmpty()) {
        // The data row leaves the path empty because the temporary folder does not exist yet when
        // the rows are built.
        book = dir.filePath("crafted.xlsx");
        write_crafted_book(book.toStdString());
    }
    // Without BOOK the tool exports the catalogue of its own tree: here a private one
    // holding the book, never the build tree's, which a user may have replaced.
    Run exported;
    if (installed) {
        const QString tool = program_in_tree(QUORRIN_CATALOGUE_EXE, dir.filePath("tree"), book);
        QVERIFY(!tool.isEmpty());
        exported = run_program(tool, {"export", "-o", dir.filePath("tables")});
    } else {
        exported = run_tool({"export", book, "-o", dir.filePath("tables")});
    }
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    const QString out = dir.filePath("back.xlsx");
    const Run imported = run_tool({"import", "csv", dir.filePath("tables/propellers.csv"),
                                   dir.filePath("tables/points.csv"), "-o", out});
    QVERIFY2(imported.status == 0, qPrintable(imported.err));
    // The same import command also reads test-stand files. This wording in the report shows that
    // the pair was recognised as an exported catalogue.
    QVERIFY2(imported.err.contains("exported catalogue"), qPrintable(imported.err));
    const QString difference = first_difference(book.toStdString(), out.toStdString());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The pair itself reads back to the book's tables, whole-number flags included.
    const PropTables a = read_prop_tables(book.toStdString(), nullptr);
    const PropTables b =
        read_exported_csv(read_csv_file(dir.filePath("tables/propellers.csv").toStdString()),
                          read_csv_file(dir.filePath("tables/points.csv").toStdString()));
    QVERIFY(same_cells(a.DIAMETER, b.DIAMETER));
    QVERIFY(same_cells(a.PITCH, b.PITCH));
    // Each pointer to member picks the same table from both structures. same_numbers is used and
    // not QCOMPARE on the vectors, because the crafted book's V and RPM contain NaN, which ==
    // finds unequal to itself.
    for (auto table : {&PropTables::STARTNUM, &PropTables::ENDNUM, &PropTables::V, &PropTables::RPM,
                       &PropTables::HP, &PropTables::EFF}) {
        QVERIFY(same_numbers(a.*table, b.*table));
    }
    QCOMPARE(prop_names(a), prop_names(read_prop_tables(out.toStdString(), nullptr)));
    // The SOURCE sheet, where the book has one, comes back text for text.
    const std::vector<std::string> sources =
        read_source_sheet(book.toStdString(), a.DIAMETER.size());
    // Checked in the CSV tables first and in the new workbook after that, so a lost text is pinned
    // to one half of the trip.
    QCOMPARE(b.SOURCE, sources);
    QCOMPARE(read_source_sheet(out.toStdString(), a.DIAMETER.size()), sources);
}

// Holds the exported text itself to an exact expectation. A round trip cannot do that: a change of
// format made alike in export and import would still come back equal.
void tst_catalogue_csv::exported_fields() {
    QTemporaryDir dir;
    const std::string book = dir.filePath("crafted.xlsx").toStdString();
    write_crafted_book(book);
    QCOMPARE(run_tool({"export", QString::fromStdString(book), "-o", dir.path(), "-q"}).status, 0);
    QFile propellers(dir.filePath("propellers.csv"));
    QVERIFY(propellers.open(QIODevice::ReadOnly));
    // Both files lead with the same line naming the book.
    const QString identity = QString::fromUtf8(propellers.readLine());
    // Only the form of the line is fixed, 32 hexadecimal digits. readLine has consumed it, so
    // readAll below starts at the header.
    QVERIFY2(QRegularExpression("^# book [0-9a-f]{32}\n$").match(identity).hasMatch(),
             qPrintable(identity));
    // In the diameter column the quotes carry the cell's kind: the text 12 is written "12", the
    // number 12.5 bare, and the boolean as TRUE although its name shows 1. The pitch 4.5 is a text
    // cell too, yet stands bare. A quote inside a field is doubled, so 8" wide becomes "8"" wide".
    // The sources are quoted even when empty.
    QCOMPARE(QString::fromUtf8(propellers.readAll()),
             QString("index,name,diameter,pitch,first_point,last_point,source\n"
                     "1,\"12 X 6, thin\",\"12\",\"6, thin\",1,2,\"UIUC propeller data, measured "
                     "(a.csv, b.csv)\"\n"
                     "2,12.5 X 4.5,12.5,4.5,3,3,\"said \"\"so\"\"\"\n"
                     "3,\"7 in X 8\"\" wide\",\"7 in\",\"8\"\" wide\",4,5,\"\"\n"
                     "4,0.7999999999999999 X 3,0.7999999999999999,3,6,6,\"12\"\n"
                     "5,1 X 2,TRUE,2,6,6,\"test-stand export, measured\"\n"));
    QFile points(dir.filePath("points.csv"));
    QVERIFY(points.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(points.readLine()), identity);
    // The book line is already read, so lines[0] is the header and lines[k] is point k. This is
    // why lines[6] below is the point without horsepower.
    const QStringList lines = QString::fromUtf8(points.readAll()).split('\n');
    QCOMPARE(lines.mid(0, 4), QStringList({"row,v_mph,rpm,hp,eff", "1,10,5000,0.1,0.5",
                                           "2,0.30000000000000004,5000,0.3333333333333333,0.6",
                                           "3,,6000.5,0.3,0.7"}));
    QCOMPARE(lines[6], QString("6,40,8000,,0.7"));
}

// A book with static data: export writes static.csv beside the pair under one book line,
// the three files import back to the same workbook, the pair alone to the book without static
// data, and a static.csv of another export is refused beside them.
void tst_catalogue_csv::static_data_round_trip() {
    QTemporaryDir dir;
    PropTables t;
    for (const double d : {10.0, 12.0}) {
        t.DIAMETER.push_back(number(d));
        t.PITCH.push_back(text("6"));
    }
    t.STARTNUM = numbers({1, 3});  // the second measured at airspeed 0 only
    // An end one below its start is an empty block. Propeller 2 has 3 to 2, and so no point among
    // the two in V, RPM, HP and EFF.
    t.ENDNUM = numbers({2, 2});
    t.V = numbers({10, 20});
    t.RPM = numbers({5000, 5000});
    t.HP = numbers({0.1, 0.12});
    t.EFF = numbers({0.5, 0.6});
    // The static points have blocks of their own, again counted from 1 with both ends included:
    // points 1 to 2 belong to propeller 1 and 3 to 5 to propeller 2.
    t.S_START = numbers({1, 3});
    t.S_END = numbers({2, 5});
    t.S_RPM = numbers({3000, 4000, 2000, 3000, 4000.5});
    t.S_THRUST = numbers({1.5, 0.1 + 0.2, 2, 4.5, 8});
    t.S_POWER = numbers({12, 30, 9, 31, 70});
    for (NumberArray* a : {&t.S_START, &t.S_END, &t.S_RPM, &t.S_THRUST, &t.S_POWER}) {
        // These tables are compared below with read-back ones, flag included, and numbers() left
        // the flag false. It becomes true where is_row_number holds for every value of the table.
        a->whole = std::all_of(a->values.begin(), a->values.end(), is_row_number);
    }
    const QString book = dir.filePath("static.xlsx");
    write_catalogue(t, book.toStdString());
    const Run checked = run_tool({"check", book});
    QVERIFY2(checked.out.contains("static data: 2 propellers, 5 static points\n"),
             qPrintable(checked.out));

    const Run exported = run_tool({"export", book, "-o", dir.filePath("tables")});
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    // The expected text runs on into "wrote ", so the counts must end their line and the list of
    // written files must follow directly.
    QVERIFY2(exported.err.contains("2 propellers, 2 points, 5 static points\nwrote "),
             qPrintable(exported.err));
    // A file that cannot be opened gives an empty list, so the comparison of the static lines
    // below fails and ends the test before front() is called on it.
    const auto lines = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n')
                                              : QStringList();
    };
    const QStringList statics = lines(dir.filePath("tables/static.csv"));
    // The file has no start and end columns; the propeller's number on each line replaces them.
    // Static points 1 and 2 carry 1, points 3 to 5 carry 2. The empty last entry shows that the
    // file ends with a line break.
    QCOMPARE(statics.mid(1), QStringList({"propeller,rpm,thrust,power", "1,3000,1.5,12",
                                          "1,4000,0.30000000000000004,30", "2,2000,2,9",
                                          "2,3000,4.5,31", "2,4000.5,8,70", ""}));
    QCOMPARE(lines(dir.filePath("tables/propellers.csv")).front(), statics.front());
    QCOMPARE(lines(dir.filePath("tables/points.csv")).front(), statics.front());

    const QString propellers = dir.filePath("tables/propellers.csv");
    const QString points = dir.filePath("tables/points.csv");
    const QString out = dir.filePath("back.xlsx");
    Run imported = run_tool(
        {"import", "csv", propellers, points, dir.filePath("tables/static.csv"), "-o", out});
    QVERIFY2(imported.status == 0, qPrintable(imported.err));
    QVERIFY2(imported.err.contains("2 propellers with 5 static points"), qPrintable(imported.err));
    PropTables back = read_prop_tables(out.toStdString(), nullptr);
    read_static_sheets(out.toStdString(), back);
    for (auto table : {&PropTables::S_START, &PropTables::S_END, &PropTables::S_RPM,
                       &PropTables::S_THRUST, &PropTables::S_POWER}) {
        QVERIFY(same_numbers(t.*table, back.*table));
    }
    // The loop above covers the five static tables, and this call the eight other sheets.
    QVERIFY(first_difference(book.toStdString(), out.toStdString()).isEmpty());

    // The pair alone: the same book without static data.
    imported = run_tool({"import", "csv", propellers, points, "-o", out});
    QVERIFY2(imported.status == 0, qPrintable(imported.err));
    back = read_prop_tables(out.toStdString(), nullptr);
    read_static_sheets(out.toStdString(), back);
    QVERIFY(back.S_RPM.values.empty());

    // The book line covers static.csv: an export differing only in one static thrust has
    // another, and its static.csv is refused beside this pair.
    t.S_THRUST.values[4] = 8.5;
    const QString other = dir.filePath("other.xlsx");
    write_catalogue(t, other.toStdString());
    QCOMPARE(run_tool({"export", other, "-o", dir.filePath("other"), "-q"}).status, 0);
    QVERIFY(lines(dir.filePath("other/static.csv")).front() != statics.front());
    imported = run_tool(
        {"import", "csv", propellers, points, dir.filePath("other/static.csv"), "-o", out});
    QCOMPARE(imported.status, 1);
    QVERIFY2(imported.err.contains("are not the two tables of one export"),
             qPrintable(imported.err));
}

// Two files in different styles go into one catalogue: comma and semicolon separators, units in
// round and square brackets, another column order, quoted and bare sizes. Of five rows, three
// points remain: the row at airspeed 0 is left out because its propeller was measured at one RPM
// only, and the first row of run2.csv repeats a point of run1.csv.
void tst_catalogue_csv::stand_import() {
    QTemporaryDir dir;
    write_text(dir.filePath("run1.csv"),
               "Time (s),Propeller,Airspeed (m/s),Motor Optical Speed (RPM),Thrust (N),"
               "Torque (N·m),Voltage (V)\r\n"
               "0,12x6,0,6000,9,0.31,12\r\n"
               "1,12x6,15,6000,8,0.3,12\r\n"
               "2,\"12x6\",10,6000,8.5,0.3,12\r\n");
    write_text(dir.filePath("run2.csv"),
               "Thrust [N];RPM;Torque (Nm);Airspeed (m/s);Propeller\n"
               "8;6000;0.3;15;12x6\n"  // run1's point at 15 m/s again
               "5;8000;0.2;10;9x4.5E\n");
    const QString out = dir.filePath("stand.xlsx");
    const Run run = run_tool({"import", "csv", dir.filePath("run1.csv"), dir.filePath("run2.csv"),
                              "-o", out, "--density", "1.1"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains("run1.csv: 3 rows, 1 propeller (12x6), 3 points (1 static point); "
                              "air density --density 1.1 kg/m^3"),
             qPrintable(run.err));
    QVERIFY2(run.err.contains("left out 1 static point of propellers measured at one RPM only"),
             qPrintable(run.err));
    QVERIFY2(run.err.contains("run2.csv: 2 rows, 2 propellers (12x6, 9x4.5 E), 1 point; "
                              "dropped: 1 exact repeat of points already read"),
             qPrintable(run.err));
    QVERIFY2(run.err.contains("columns not used: \"Time (s)\", \"Voltage (V)\"\n"),
             qPrintable(run.err));
    QVERIFY2(run.err.contains("in all: 2 propellers, 3 points, airspeed 22.37 to 33.55 mph, 6000 "
                              "to 8000 RPM\n"),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());

    const PropTables t = read_prop_tables(out.toStdString(), nullptr);
    QCOMPARE(prop_names(t), std::vector<std::string>({"12 X 6", "9 X 4.5"}));
    // The 12x6 has points 1 to 2 and the 9x4.5 point 3, so points from both files are gathered
    // into one block per propeller.
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1, 3}));
    QCOMPARE(t.ENDNUM.values, std::vector<double>({2, 3}));
    // 12x6 at 6000 RPM in airspeed order: 10 m/s, then 15 m/s.
    QCOMPARE(t.RPM.values, std::vector<double>({6000, 6000, 8000}));
    // The catalogue holds airspeed in mph, and 0.44704 is the m/s in one mph: 10 m/s is stored as
    // about 22.37. The tolerance allows for the rounding of converting there and back. The file
    // lists 15 m/s before 10, so the order shows that the points were sorted.
    QVERIFY(std::abs(t.V.values[0] * 0.44704 - 10) < 1e-12);
    QVERIFY(std::abs(t.V.values[1] * 0.44704 - 15) < 1e-12);

    // The output already exists from the run above. With -q it is replaced without a word on err.
    const Run quiet = run_tool({"import", "csv", dir.filePath("run1.csv"), "-o", out, "-q"});
    QCOMPARE(quiet.status, 0);
    QCOMPARE(quiet.err, QString());
}

// A size a user would doubt (here a diameter given in feet) is imported and warned about,
// in the import's report and by check.
void tst_catalogue_csv::doubtful_size_warned() {
    QTemporaryDir dir;
    write_text(dir.filePath("run.csv"),
               "Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n15,6000,8,0.3\n");
    const QString out = dir.filePath("out.xlsx");
    // The file has no propeller column, so the size comes from the options. Both limits are
    // crossed: 0.75 is below 1, and the pitch 4 is above 3 x 0.75 = 2.25.
    const Run run = run_tool({"import", "csv", dir.filePath("run.csv"), "--diameter", "0.75",
                              "--pitch", "4", "-o", out});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains("warning: propeller 1 (0.75 X 4): diameter 0.75 in is below 1 in\n"),
             qPrintable(run.err));
    QVERIFY2(run.err.contains("warning: propeller 1 (0.75 X 4): pitch 4.00 in is above 3 times "
                              "the diameter 0.75 in\n"),
             qPrintable(run.err));
    const Run checked = run_tool({"check", out});
    QCOMPARE(checked.status, 0);
    QVERIFY2(checked.out.contains("warning: sheet \"DIAMETER\", row 2: propeller 1 (\"0.75 X "
                                  "4\"): diameter 0.75 in is below 1 in"),
             qPrintable(checked.out));
    QVERIFY2(checked.out.contains("source: test-stand export, measured (run.csv): 1 propeller"),
             qPrintable(checked.out));
    // The same warnings that leave the status of a plain check at 0 make it 1 with --strict.
    QCOMPARE(run_tool({"check", out, "--strict"}).status, 1);
}

void tst_catalogue_csv::bad_inputs_data() {
    QTest::addColumn<QByteArray>("contents");  // of in.csv
    QTest::addColumn<QString>("output");       // relative to the folder
    QTest::addColumn<QString>("message");      // after the folder's path
    const QByteArray good =
        "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,15,6000,8,0.3\n";
    QTest::newRow("missing column")
        << QByteArray("Propeller,Airspeed (m/s),RPM,Torque (N·m)\n12x6,15,6000,0.3\n") << "out.xlsx"
        << "in.csv:1: no thrust column";
    // There are no data rows, so the unit has to be refused from the header alone.
    QTest::newRow("unknown unit")
        << QByteArray("Propeller,Airspeed (furlong/h),RPM,Thrust (N),Torque (N·m)\n") << "out.xlsx"
        << "in.csv:1: column \"Airspeed (furlong/h)\": unknown unit \"furlong/h\"";
    QTest::newRow("text in a number column")
        << QByteArray(good + "12x6,15,6000,eight,0.3\n") << "out.xlsx"
        << "in.csv:3: column \"Thrust (N)\": \"eight\" is not a number";
    QTest::newRow("empty file") << QByteArray() << "out.xlsx"
                                << "in.csv:1: the file is empty";
    QTest::newRow("only static rows")
        << QByteArray("Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,0,6000,8,0.3\n")
        << "out.xlsx"
        << "in.csv: no measured point left to import: 1 row, 1 row dropped (1 static point of a "
           "propeller measured at one RPM only (a static curve needs two))";
    // Each row is dropped for a different reason: static at a single RPM, RPM 0, no thrust,
    // airspeed -2. The row at airspeed exactly 0 counts as a static point and not under "airspeed
    // 0 or below". The message lists the reasons in an order of its own, not in that of the rows.
    QTest::newRow("rows dropped for several reasons")
        << QByteArray(
               "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,0,6000,8,0.3\n"
               "12x6,10,0,8,0.3\n12x6,10,6000,,0.3\n12x6,-2,6000,8,0.3\n")
        << "out.xlsx"
        << "in.csv: no measured point left to import: 4 rows, 4 rows dropped (1 RPM 0 or below, "
           "1 a value missing, 1 airspeed 0 or below, 1 static point of a propeller measured at "
           "one RPM only (a static curve needs two))";
    // Without an airspeed column the file is taken as a static test. Its mechanical power column
    // does not stand in for the torque.
    QTest::newRow("static test without torque")
        << QByteArray(
               "Propeller,Motor Optical Speed (RPM),Thrust (gf),Mechanical power (W)\n"
               "12x6,6000,800,100\n")
        << "out.xlsx"
        << "in.csv:1: no torque column: a static test needs a torque column to give the shaft "
           "power";
    // The optical speed column is present but reads 0, so it does not count as having values. With
    // --poles 14, the formula in the message would give 42000 x 2 / 14 = 6000 RPM.
    QTest::newRow("electrical speed only")
        << QByteArray(
               "Propeller,Airspeed (m/s),Motor Optical Speed (RPM),"
               "Motor Electrical Speed (RPM),Thrust (N),Torque (N·m)\n"
               "12x6,15,0,42000,8,0.3\n")
        << "out.xlsx"
        << "in.csv:1: column \"Motor Electrical Speed (RPM)\" is the only rotation speed "
           "with values, and it is the motor's electrical speed (pole pairs times the shaft's); "
           "give --poles P, the motor's magnet poles, to read the shaft's speed as electrical x "
           "2 / P";
    // The tool names the inputs by its options.
    QTest::newRow("no propeller column")
        << QByteArray("Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n15,6000,8,0.3\n") << "out.xlsx"
        << "in.csv:1: no propeller column (\"propeller\", \"prop\", \"name\", \"propeller name\", "
           "\"prop name\", with sizes such as 12x6); or give --diameter and --pitch";
    QTest::newRow("output folder missing") << good << "missing/out.xlsx"
                                           << "missing/out.xlsx: cannot create a file in";
    QTest::newRow("output folder is a file") << good << "in.csv/out.xlsx"
                                             << "in.csv/out.xlsx: cannot create a file in";
}

void tst_catalogue_csv::bad_inputs() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, output);
    QFETCH(QString, message);
    QTemporaryDir dir;
    write_text(dir.filePath("in.csv"), contents);
    // An earlier catalogue at the output stays as it was.
    write_text(dir.filePath("out.xlsx"), "earlier");
    const Run run = run_tool({"import", "csv", dir.filePath("in.csv"), "-o", dir.filePath(output)});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(dir.path() + "/" + message), qPrintable(run.err));
    // The listing includes hidden entries, so a temporary file left behind under a dotted name
    // would fail the test too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"in.csv", "out.xlsx"}));
    QFile earlier(dir.filePath("out.xlsx"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
}

// Covers refused imports of an exported pair first, and failed exports at the end. The steps build
// on each other: propellers.csv stays as first written, while points.csv is rewritten between the
// runs.
void tst_catalogue_csv::export_failures() {
    QTemporaryDir dir;
    // A shuffled exported table is refused: its rows would fall into the wrong blocks.
    write_text(dir.filePath("propellers.csv"),
               "index,name,diameter,pitch,first_point,last_point\n1,12 X 6,12,6,1,2\n");
    write_text(dir.filePath("points.csv"),
               "row,v_mph,rpm,hp,eff\n2,20,5000,0.1,0.5\n"
               "1,10,5000,0.1,0.5\n");
    Run run = run_tool({"import", "csv", dir.filePath("propellers.csv"), dir.filePath("points.csv"),
                        "-o", dir.filePath("out.xlsx")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(dir.filePath("points.csv") + ":2: the row \"2\" where 1 is due"),
             qPrintable(run.err));
    write_text(dir.filePath("points.csv"), "row,v_mph,rpm,hp,eff\n1,10,5000,0.1,half\n");
    run = run_tool({"import", "csv", dir.filePath("propellers.csv"), dir.filePath("points.csv"),
                    "-o", dir.filePath("out.xlsx")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(dir.filePath("points.csv") +
                              ":2: column \"eff\": \"half\" is not a number"),
             qPrintable(run.err));
    run = run_tool({"import", "csv", dir.filePath("points.csv"), "-o", dir.filePath("out.xlsx")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("needs its propellers table"), qPrintable(run.err));
    // A stand file's options given to an exported pair: named by the tool's options.
    write_text(dir.filePath("points.csv"), "row,v_mph,rpm,hp,eff\n1,10,5000,0.1,0.5\n");
    run = run_tool({"import", "csv", "--density", "1.1", dir.filePath("propellers.csv"),
                    dir.filePath("points.csv"), "-o", dir.filePath("out.xlsx")});
    QCOMPARE(run.status, 1);
    // Compares the whole of err, so the message must be the sole output, program name and line end
    // included.
    QCOMPARE(run.err, "quorrin-catalogue: " + dir.filePath("propellers.csv") +
                          ": --diameter, --pitch, --density and --poles apply to test-stand "
                          "files, not to an exported catalogue\n");
    // A test-stand file beside an exported pair is measured against the headers of the exported
    // tables and refused, so the two kinds cannot be mixed in one import.
    write_text(dir.filePath("stand.csv"),
               "Propeller,Airspeed (m/s),RPM,Thrust (N),Efficiency\n"
               "12x6,10,5000,1,0.5\n");
    run = run_tool({"import", "csv", dir.filePath("propellers.csv"), dir.filePath("points.csv"),
                    dir.filePath("stand.csv"), "-o", dir.filePath("out.xlsx")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(dir.filePath("stand.csv") + ":1: the header is none of"),
             qPrintable(run.err));
    // No step of this test creates out.xlsx itself, so one check here covers the five refused
    // imports above.
    QVERIFY(!QFile::exists(dir.filePath("out.xlsx")));

    // Export of a book that cannot be read, and into a folder that cannot be made.
    run = run_tool({"export", dir.filePath("none.xlsx"), "-o", dir.filePath("tables")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(dir.filePath("none.xlsx")), qPrintable(run.err));
    // points.csv is a file, so no folder can be made beneath it, whatever the user's rights are.
    run = run_tool({"export", QUORRIN_SHIPPED_RESOURCE_DIR "/PROP_DATA.xlsx", "-o",
                    dir.filePath("points.csv/tables")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(dir.filePath("points.csv/tables")), qPrintable(run.err));
    // The export of the missing book was told to write here. It must fail before it makes the
    // folder.
    QVERIFY(!QFile::exists(dir.filePath("tables")));
}

// The test creates none of the files named here. Status 2 shows that the command line itself was
// refused; trouble with a file gives 1.
void tst_catalogue_csv::usage_errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no output") << QStringList{"import", "csv", "in.csv"};
    QTest::newRow("diameter without pitch")
        << QStringList{"import", "csv", "in.csv", "-o", "x.xlsx", "--diameter", "12"};
    // A density that is not positive is a bad value (status 1), not a usage error: see
    // tst_catalogue_tool's messages.
    QTest::newRow("export without folder") << QStringList{"export", "book.xlsx"};
}

void tst_catalogue_csv::usage_errors() {
    QFETCH(QStringList, arguments);
    const Run run = run_tool(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY(!run.err.isEmpty());
}

// Gives a main() without a QCoreApplication object, so a slot added here cannot count on one, for
// instance for an event loop or the application's folder.
QTEST_APPLESS_MAIN(tst_catalogue_csv)
#include "tst_catalogue_csv.moc"
