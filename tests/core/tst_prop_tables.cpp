// The propeller tables and names read from catalogue workbooks.

// g++ 12 reports std::string members of std::variant values in initializer lists as maybe
// uninitialized (a known false positive of its flow analysis at -O2).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "core/catalogue/prop_tables.h"
#include "core/errors.h"
#include "workbook_builders.h"

using quorrin::CatalogueError;
using quorrin::Cell;
using quorrin::PropTables;
using testwb::Value;

using Column = std::vector<testwb::Value>;
// Lets addColumn and QFETCH carry a Column through the test tables, which store their values as Qt
// meta types.
Q_DECLARE_METATYPE(Column)

namespace {

// One workbook as columns without their headers, so element i stands in sheet row i + 2. The first
// four columns have a value per propeller, the last four a value per data point. STARTNUM and
// ENDNUM give a propeller's first and last point row, counted from 1 and both inclusive. Brace
// initializers follow the member order, which is not the order of sheets().
struct Catalogue {
    Column DIAMETER, PITCH, STARTNUM, ENDNUM, V, RPM, HP, EFF;

    // The eight sheets in the catalogue's order, each under its own name.
    std::vector<testwb::Sheet> sheets() const {
        return {{"DIAMETER", DIAMETER}, {"PITCH", PITCH},   {"V", V},   {"RPM", RPM},
                {"STARTNUM", STARTNUM}, {"ENDNUM", ENDNUM}, {"HP", HP}, {"EFF", EFF}};
    }
};

// Two propellers of two and three data points.
Catalogue two_propellers() {
    using S = std::string;
    // The first propeller owns points 1 to 2 at 5000 and the second points 3 to 5 at 6000. Since
    // 10.5 has a fraction, the names come out as "10.0 X 6" and "10.5 X 8".
    return {{10.0, 10.5},
            {S("6"), S("8")},
            {1.0, 3.0},
            {2.0, 5.0},
            {10.0, 20.0, 10.0, 20.0, 30.0},
            {5000.0, 5000.0, 6000.0, 6000.0, 6000.0},
            {0.1, 0.2, 0.15, 0.3, 0.25},
            {0.5, 0.6, 0.55, 0.7, 0.65}};
}

// Turns whole literals such as 10 into doubles first, so that each element is stored as a number
// and the variant has no choice of alternative to make.
Column numbers(std::initializer_list<double> xs) {
    return Column(xs.begin(), xs.end());
}

// Builds the cells by hand so that prop_names can be tested without a workbook. An empty value
// matches none of the branches and leaves the Cell as constructed, which name_errors expects to be
// reported as an empty cell.
std::vector<Cell> cells(const Column& column) {
    std::vector<Cell> out;
    for (const Value& v : column) {
        Cell c;
        if (const double* d = std::get_if<double>(&v)) {
            c.kind = Cell::Kind::Number;
            c.number = *d;
        } else if (const std::string* s = std::get_if<std::string>(&v)) {
            c.kind = Cell::Kind::Text;
            c.text = *s;
        } else if (const bool* b = std::get_if<bool>(&v)) {
            c.kind = Cell::Kind::Boolean;
            c.number = *b ? 1.0 : 0.0;
        }
        out.push_back(c);
    }
    return out;
}

// Does not catch the CatalogueError that prop_names throws for a bad cell, so tests that expect an
// error wrap the call in error_of instead.
QStringList names_of(const PropTables& t) {
    QStringList out;
    for (const auto& n : quorrin::prop_names(t)) {
        out << QString::fromStdString(n);
    }
    return out;
}

// Returns the message of the CatalogueError that f throws, or a fixed text if it returns normally,
// so a test can also assert success by comparing strings. Exceptions of other types pass through
// and fail the test.
QString error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const CatalogueError& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(no CatalogueError)");
}

// Two number arrays equal value for value, NaN matching NaN.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // NaN is unequal to itself, so a plain == on the vectors would reject columns that have a
        // gap in the same place.
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Most _data slots write their workbooks into dir_ and put the paths into the table; the matching
// slot then reads them back through read_prop_tables. diameter_texts and name_errors skip the
// files and fill a PropTables directly. QtTest builds the full table before it runs the first row,
// so all the files of a table exist side by side.
class tst_prop_tables : public QObject {
    Q_OBJECT

  private slots:
    // QtTest calls this before the other slots and runs none of them if it fails, as without the
    // directory there is nowhere to write the workbooks.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void single_propeller_single_row();
    void sheet_order_and_extra_sheets_data();
    void sheet_order_and_extra_sheets();
    void element_types();
    void diameter_texts_data();
    void diameter_texts();
    void name_errors_data();
    void name_errors();
    void first_sheet_callback_data();
    void first_sheet_callback();
    void rejected_layouts_data();
    void rejected_layouts();
    void catalogue_extremes();
    void catalogue_scale();
    void large_workbook();

  private:
    // The name must be unique within the test run: two rows of a table that shared a name would
    // share a path, and both would read whichever workbook was written last.
    std::string write(const std::string& name, const std::vector<testwb::Sheet>& sheets,
                      testwb::Writer writer = testwb::Writer::SharedStrings) {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        testwb::write_xlsx(path, sheets, writer);
        return path;
    }
    // Deletes the directory with its workbooks when the test object is destroyed, after the last
    // slot has run.
    QTemporaryDir dir_;
};

void tst_prop_tables::single_propeller_single_row() {
    using S = std::string;
    // In member order: STARTNUM and ENDNUM are both 1, a block of a single row, followed by V 25,
    // RPM 4000, HP 0.05 and EFF 0.6.
    const Catalogue c{{12.0}, {S("6")}, {1.0}, {1.0}, {25.0}, {4000.0}, {0.05}, {0.6}};
    const PropTables t = quorrin::read_prop_tables(write("one.xlsx", c.sheets()), {});
    QCOMPARE(names_of(t), QStringList({"12 X 6"}));
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1.0}));
    QCOMPARE(t.ENDNUM.values, std::vector<double>({1.0}));
    // The flag belongs to a whole column: it is set only if all of its values are whole numbers.
    QVERIFY(t.STARTNUM.whole && t.ENDNUM.whole && t.V.whole && t.RPM.whole);
    QCOMPARE(t.HP.values, std::vector<double>({0.05}));
    QVERIFY(!t.HP.whole && !t.EFF.whole);
    QCOMPARE(t.EFF.size(), std::size_t(1));
}

void tst_prop_tables::sheet_order_and_extra_sheets_data() {
    QTest::addColumn<QString>("path");
    const Catalogue c = two_propellers();
    QTest::newRow("catalogue order") << QString::fromStdString(write("order.xlsx", c.sheets()));
    auto sheets = c.sheets();
    // Sheets must be found by name and not by position. After the reversal and the insertions
    // "DIAMETERS" comes before "DIAMETER", so a reader that matched only the start of a name would
    // pick up 99.0.
    std::reverse(sheets.begin(), sheets.end());
    sheets.insert(sheets.begin(), testwb::Sheet{"Notes", {std::string("x"), 1.0}});
    sheets.insert(sheets.begin() + 4, testwb::Sheet{"DIAMETERS", {99.0}});
    sheets.push_back(testwb::Sheet{"EFF2", {1.0}});
    for (auto& s : sheets) {
        // Row 1 is skipped whatever it holds. Taken as data, this 1.5 would head every column and
        // shift the rows by one.
        s.header = 1.5;  // numeric headers are headers too
    }
    QTest::newRow("reversed, extra sheets, numeric headers, inline strings")
        << QString::fromStdString(write("shuffled.xlsx", sheets, testwb::Writer::ConstantMemory));
    // The test slot has a single set of expected values, so this stored workbook has to hold the
    // same data as two_propellers().
    QTest::newRow("openpyxl, shuffled, numeric headers")
        << QStringLiteral(QUORRIN_TEST_DATA_DIR "/openpyxl_catalogue.xlsx");
}

void tst_prop_tables::sheet_order_and_extra_sheets() {
    QFETCH(QString, path);
    const PropTables t = quorrin::read_prop_tables(path.toStdString(), {});
    QCOMPARE(names_of(t), QStringList({"10.0 X 6", "10.5 X 8"}));
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1, 3}));
    QCOMPARE(t.ENDNUM.values, std::vector<double>({2, 5}));
    QCOMPARE(t.V.values, std::vector<double>({10, 20, 10, 20, 30}));
    QCOMPARE(t.RPM.values, std::vector<double>({5000, 5000, 6000, 6000, 6000}));
    QCOMPARE(t.HP.values, std::vector<double>({0.1, 0.2, 0.15, 0.3, 0.25}));
    QCOMPARE(t.EFF.values, std::vector<double>({0.5, 0.6, 0.55, 0.7, 0.65}));
    QVERIFY(t.STARTNUM.whole && t.ENDNUM.whole && t.V.whole && t.RPM.whole);
    QVERIFY(!t.HP.whole && !t.EFF.whole);
}

void tst_prop_tables::element_types() {
    Catalogue c = two_propellers();
    c.V = {10.0, std::monostate{}, 10.5};      // a gap: not a number, and not whole
    c.RPM = {5000.0, 5000.0, 6000.0, 6000.0};  // point sheets may differ in length
    c.HP = {true, false, 0.25};                // booleans count as 1 and 0
    c.STARTNUM = {1.0, 2.5};                   // fractional: left to the calculation
    c.ENDNUM = {std::monostate{}, 5.0};        // empty: left to the calculation
    c.EFF = numbers({0.5, 0.6, 0.55});
    const PropTables t = quorrin::read_prop_tables(write("types.xlsx", c.sheets()), {});
    // QCOMPARE would fail on the gap, because the NaN that stands for it is not equal to itself.
    QVERIFY(same(t.V.values, {10.0, std::numeric_limits<double>::quiet_NaN(), 10.5}));
    QVERIFY(!t.V.whole);
    // V has three rows and RPM four; the reader neither pads nor cuts a point column to match the
    // others.
    QCOMPARE(t.RPM.size(), std::size_t(4));
    QVERIFY(t.RPM.whole);
    QCOMPARE(t.HP.values, std::vector<double>({1.0, 0.0, 0.25}));
    QVERIFY(!t.STARTNUM.whole);
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1.0, 2.5}));
    QVERIFY(!t.ENDNUM.whole);
    // A gap in STARTNUM or ENDNUM is no error for the reader: it becomes NaN and clears the whole
    // flag, as in V.
    QVERIFY(std::isnan(t.ENDNUM.values[0]));
    // DIAMETER and PITCH stay cells with their kind, unlike the number columns, because prop_names
    // needs to know whether a value was stored as text.
    QVERIFY(t.DIAMETER[0].kind == Cell::Kind::Number && t.PITCH[1].kind == Cell::Kind::Text);
}

void tst_prop_tables::diameter_texts_data() {
    using S = std::string;
    QTest::addColumn<Column>("diameters");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("whole numbers as digits")
        << numbers({10, 12, 10}) << QStringList{"10 X 6", "12 X 8", "10 X 9"};
    // 10 and 7 get a point only because 10.5 is in the same column; in the row above, 10 stays
    // "10".
    QTest::newRow("any fraction: all with a point")
        << numbers({10, 10.5, 7}) << QStringList{"10.0 X 6", "10.5 X 8", "7.0 X 9"};
    QTest::newRow("shortest round-trip digits, positional")
        << numbers({0.1 + 0.2, 1e16, 1e-7})
        << QStringList{"0.30000000000000004 X 6", "10000000000000000.0 X 8", "0.0000001 X 9"};
    // One text ends the common form for the column: 10 stays "10" although 10.5 stands next to it.
    QTest::newRow("a text among them: each in its own form")
        << Column{S("10in"), 10.0, 10.5} << QStringList{"10in X 6", "10 X 8", "10.5 X 9"};
    // The first name has two spaces before the X: one is the diameter's own, the other belongs to
    // the separator.
    QTest::newRow("texts kept as they stand")
        << Column{S(" 10.0 "), S(""), S("Ø 254 mm")}
        << QStringList{" 10.0  X 6", " X 8", QString::fromUtf8("Ø 254 mm X 9")};
}

void tst_prop_tables::diameter_texts() {
    QFETCH(Column, diameters);
    QFETCH(QStringList, names);
    PropTables t;
    t.DIAMETER = cells(diameters);
    // Always three pitches, so each row of the table must supply three diameters, or prop_names
    // would report unequal counts.
    t.PITCH = cells({std::string("6"), std::string("8"), std::string("9")});
    QCOMPARE(names_of(t), names);
}

void tst_prop_tables::name_errors_data() {
    using S = std::string;
    QTest::addColumn<Column>("diameters");
    QTest::addColumn<Column>("pitches");
    QTest::addColumn<QString>("fragment");
    // The row in the message is the sheet's row: the fault is at index 1, plus one for counting
    // from 1 and one for the header, which gives 3.
    QTest::newRow("pitch stored as a number")
        << numbers({10, 12}) << Column{S("6"), 8.0}
        << "sheet \"PITCH\", row 3: a number where a text is expected";
    QTest::newRow("empty pitch cell") << numbers({10, 12, 14}) << Column{S("6"), {}, S("9")}
                                      << "sheet \"PITCH\", row 3: empty cell";
    QTest::newRow("empty diameter cell")
        << Column{10.0, {}} << Column{S("6"), S("8")} << "sheet \"DIAMETER\", row 3: empty cell";
    QTest::newRow("pitch stored as a boolean")
        << numbers({10, 12}) << Column{true, S("8")}
        << "sheet \"PITCH\", row 2: a boolean where a text is expected";
    // prop_names compares the counts itself, since tables filled in code have not been through the
    // reader's own check of the column lengths.
    QTest::newRow("fewer pitches than diameters")
        << numbers({10, 12, 14}) << Column{S("6"), S("8")}
        << "sheet \"DIAMETER\" has 3 propeller rows but \"PITCH\" has 2";
}

void tst_prop_tables::name_errors() {
    QFETCH(Column, diameters);
    QFETCH(Column, pitches);
    QFETCH(QString, fragment);
    PropTables t;
    t.DIAMETER = cells(diameters);
    t.PITCH = cells(pitches);
    // Tables made in code have no file to name; tables read from one name it first.
    QVERIFY2(error_of([&] { quorrin::prop_names(t); }).startsWith(fragment),
             qPrintable(error_of([&] { quorrin::prop_names(t); })));
    t.source = "catalogue.xlsx";
    const QString message = error_of([&] { quorrin::prop_names(t); });
    QVERIFY2(message.startsWith("catalogue.xlsx: " + fragment), qPrintable(message));
}

// The calls column shows when the callback runs: once DIAMETER has been had from the workbook, and
// before a fault in a later sheet is reported. Failures up to that point expect 0, later ones and
// success expect 1.
void tst_prop_tables::first_sheet_callback_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("missing workbook")
        << dir_.filePath("absent/PROP_DATA.xlsx") << 0 << "PROP_DATA.xlsx: cannot open";
    const QString not_zip = dir_.filePath("text.xlsx");
    // The file exists and can be opened, so the failure comes from its content, unlike the missing
    // workbook above.
    testwb::write_file(not_zip.toStdString(), "not a zip");
    QTest::newRow("not a workbook") << not_zip << 0 << "not a zip archive";
    const Catalogue c = two_propellers();
    // The first, second and last sheet in the catalogue's order, to cover both sides of the
    // callback.
    for (const char* missing : {"DIAMETER", "PITCH", "EFF"}) {
        auto sheets = c.sheets();
        std::erase_if(sheets, [&](const testwb::Sheet& s) { return s.name == missing; });
        const std::string path = write(std::string("no_") + missing + ".xlsx", sheets);
        QTest::newRow(qPrintable(QString("missing sheet ") + missing))
            << QString::fromStdString(path) << (std::string(missing) == "DIAMETER" ? 0 : 1)
            << QString("no sheet named \"%1\"").arg(missing);
    }
    // Several missing sheets are named in one message, in the catalogue's order, where the
    // first of them would have been missed.
    const auto without = [&](const char* file, const std::vector<std::string>& missing) {
        // The names are passed in another order than the messages give them, for example EFF
        // before PITCH, which shows that the message does not depend on the order of the list.
        auto sheets = c.sheets();
        std::erase_if(sheets, [&](const testwb::Sheet& s) {
            return std::find(missing.begin(), missing.end(), s.name) != missing.end();
        });
        return QString::fromStdString(write(file, sheets));
    };
    QTest::newRow("missing sheets PITCH and EFF") << without("no_pitch_eff.xlsx", {"EFF", "PITCH"})
                                                  << 1 << "no sheets named \"PITCH\" and \"EFF\"";
    QTest::newRow("missing sheets DIAMETER, RPM and HP")
        << without("no_three.xlsx", {"HP", "DIAMETER", "RPM"}) << 0
        << "no sheets named \"DIAMETER\", \"RPM\" and \"HP\"";
    // A null fragment marks the row that must succeed.
    QTest::newRow("complete workbook")
        << QString::fromStdString(write("all.xlsx", c.sheets())) << 1 << QString();
}

void tst_prop_tables::first_sheet_callback() {
    QFETCH(QString, path);
    QFETCH(int, calls);
    QFETCH(QString, fragment);
    int called = 0;
    const std::string p = path.toStdString();
    // Counting through a reference keeps the number of calls even when the read throws after the
    // callback has run.
    const QString message = error_of([&] { quorrin::read_prop_tables(p, [&] { ++called; }); });
    QCOMPARE(called, calls);
    if (fragment.isEmpty()) {
        QCOMPARE(message, QStringLiteral("(no CatalogueError)"));
    } else {
        QVERIFY2(message.startsWith(path) && message.contains(fragment), qPrintable(message));
        // This prefix fits "no sheet named" and "no sheets named" alike. For these the message
        // must match in full, so an extra or absent sheet name fails too.
        if (fragment.startsWith("no sheet")) {
            QCOMPARE(message, path + ": " + fragment);
        }
    }
}

void tst_prop_tables::rejected_layouts_data() {
    using S = std::string;
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fragment");
    const auto add = [&](const char* name, const Catalogue& c, const QString& fragment) {
        // The row's name is also the file's name, so it must be unique and must not contain a
        // slash.
        const std::string path = write(std::string(name) + ".xlsx", c.sheets());
        QTest::newRow(name) << QString::fromStdString(path) << fragment;
    };
    for (const char* sheet : {"V", "RPM", "HP", "EFF", "STARTNUM", "ENDNUM"}) {
        Catalogue c = two_propellers();
        // Each comparison has a std::string on one side, so texts are compared and not pointers.
        // ENDNUM is the fallback: a sheet added to the list without a branch here would change
        // ENDNUM instead.
        Column* column = sheet == S("V")          ? &c.V
                         : sheet == S("RPM")      ? &c.RPM
                         : sheet == S("HP")       ? &c.HP
                         : sheet == S("EFF")      ? &c.EFF
                         : sheet == S("STARTNUM") ? &c.STARTNUM
                                                  : &c.ENDNUM;
        (*column)[1] = S("n/a");
        add(qPrintable(QString("text in ") + sheet), c,
            QString("sheet \"%1\", row 3: the text \"n/a\" where a number is expected").arg(sheet));
    }
    // With several sheets at fault, the one the catalogue's order reaches first is named,
    // however long the others take to read.
    Catalogue c = two_propellers();
    // EFF has its fault in sheet row 2, above the one in RPM at row 4, yet RPM is expected: the
    // order of the sheets decides, not the row.
    c.EFF[0] = S("n/a");
    c.HP[4] = S("n/a");
    c.RPM[2] = S("n/a");
    add("text in RPM, HP and EFF", c,
        "sheet \"RPM\", row 4: the text \"n/a\" where a number is expected");
    c = two_propellers();
    c.STARTNUM = numbers({1, 0});
    add("STARTNUM 0", c, "sheet \"STARTNUM\", row 3: 0 is below 1");
    // Fractions alone pass the reader, as 2.5 does in element_types; this value is refused for
    // being below 1, the first point row.
    c.STARTNUM = numbers({-2.5, 1});
    add("STARTNUM negative", c, "sheet \"STARTNUM\", row 2: -2.5 is below 1");
    c = two_propellers();
    // Now DIAMETER has values in rows 2 and 3 but PITCH only in row 2, so the message names the
    // sheet that lacks the value first, then the one that has it.
    c.PITCH.pop_back();
    add("PITCH shorter", c, "sheet \"PITCH\", row 3: no value, but \"DIAMETER\" has one there");
    c = two_propellers();
    // DIAMETER, PITCH and STARTNUM all end before row 4; the first of them in order is named as
    // the one without a value.
    c.ENDNUM.push_back(7.0);
    add("ENDNUM longer", c, "sheet \"DIAMETER\", row 4: no value, but \"ENDNUM\" has one there");
    c = two_propellers();
    // The gap in row 3 is accepted and still counts towards the length, so the first fault is the
    // surplus value in row 4.
    c.STARTNUM = {1.0, std::monostate{}, 2.0};
    add("STARTNUM longer with a gap", c, "sheet \"DIAMETER\", row 4");
    c = two_propellers();
    // All four propeller columns are cleared together, because clearing only some would raise the
    // error about unequal lengths instead.
    c.DIAMETER.clear();
    c.PITCH.clear();
    c.STARTNUM.clear();
    c.ENDNUM.clear();
    add("no propellers", c, "no propellers");
    // Faults that only the names meet, named with the file as the reader's own are.
    c = two_propellers();
    // The reader takes these numbers without complaint, since it keeps PITCH as cells; prop_names
    // then refuses them.
    c.PITCH = numbers({6, 8});
    add("PITCH stored as numbers", c,
        "sheet \"PITCH\", row 2: a number where a text is expected (store the pitch as text)");
    c = two_propellers();
    // The boolean diameter in row 3 must not displace the report of the empty PITCH cell in row 2.
    c.DIAMETER[1] = true;
    c.PITCH[0] = std::monostate{};
    add("PITCH cell empty", c, "sheet \"PITCH\", row 2: empty cell");
}

void tst_prop_tables::rejected_layouts() {
    QFETCH(QString, path);
    QFETCH(QString, fragment);
    // As start-up takes the catalogue: the tables, then the propellers' names.
    const QString message =
        error_of([&] { quorrin::prop_names(quorrin::read_prop_tables(path.toStdString(), {})); });
    // The fragment may be only part of the message, but the path must always come first, whether
    // the reader or prop_names threw.
    QVERIFY2(message.startsWith(path + ": ") && message.contains(fragment), qPrintable(message));
}

void tst_prop_tables::catalogue_extremes() {
    using S = std::string;
    Catalogue c = two_propellers();
    // Values near the limits of double that survive the writer's 16 significant digits,
    // a row of zeros, and a block beyond the point rows (left to the calculation).
    c.V = numbers({1e308, -1e308, 1e-320, 0, 2.225073858507201e-308});
    c.RPM = numbers({1e300, 0, 4e-320, 0, 5});
    c.HP = numbers({0, 0, 0, 0, 0});
    c.EFF = numbers({0, 1e-300, 0, 0, 1});
    c.DIAMETER = numbers({10, 10});
    c.PITCH = {S("6"), S("6")};
    // The second block starts far beyond the five point rows, and the reader must still hand the
    // values over unchanged.
    c.STARTNUM = numbers({1, 999999});
    c.ENDNUM = numbers({2, 1e6});
    const PropTables t = quorrin::read_prop_tables(write("extremes.xlsx", c.sheets()), {});
    // On vectors QCOMPARE uses ==, without the tolerance it has for two doubles, so these values
    // must survive exactly.
    QCOMPARE(t.V.values, std::vector<double>({1e308, -1e308, 1e-320, 0, 2.225073858507201e-308}));
    QCOMPARE(t.RPM.values, std::vector<double>({1e300, 0, 4e-320, 0, 5}));
    QVERIFY(!t.RPM.whole);  // 4e-320 has a fraction
    QCOMPARE(t.EFF.values, std::vector<double>({0, 1e-300, 0, 0, 1}));
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1, 999999}));
    QCOMPARE(t.ENDNUM.values, std::vector<double>({2, 1e6}));
    QVERIFY(t.STARTNUM.whole && t.ENDNUM.whole);
    QCOMPARE(names_of(t), QStringList({"10 X 6", "10 X 6"}));  // repeated names stay
}

void tst_prop_tables::catalogue_scale() {
    // A full manufacturer's data set: 528 propellers, 309,000 point rows.
    constexpr int props = 528;
    constexpr int points = 309000;
    Catalogue c;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int next = 1;
    for (int p = 0; p < props; ++p) {
        // 309000 / 528 is 585 with 120 left over, so the first 120 propellers get 586 rows and the
        // others 585, which adds up to 309000 again.
        const int rows = points / props + (p < points % props ? 1 : 0);
        c.DIAMETER.push_back(5.0 + p % 16);
        c.PITCH.push_back(std::to_string(3 + p % 9));
        c.STARTNUM.push_back(double(next));
        // ENDNUM is inclusive, hence the -1: the first block is 1 to 586 and the second starts at
        // 587. The last one ends at 309000, which is checked below.
        c.ENDNUM.push_back(double(next + rows - 1));
        next += rows;
    }
    for (int j = 0; j < points; ++j) {
        c.V.push_back(double(j % 60));
        c.RPM.push_back(1000.0 * (1 + j % 7));
        c.HP.push_back(u(rng));
        c.EFF.push_back(u(rng));
    }
    const std::string path = write("scale.xlsx", c.sheets(), testwb::Writer::ConstantMemory);
    const PropTables t = quorrin::read_prop_tables(path, {});
    QCOMPARE(t.DIAMETER.size(), std::size_t(props));
    QCOMPARE(t.V.size(), std::size_t(points));
    QCOMPARE(t.EFF.size(), std::size_t(points));
    QCOMPARE(t.ENDNUM.values.back(), double(points));
    // Compares single doubles, where QCOMPARE allows a small relative difference, so digits lost
    // beyond the writer's 16 do not fail the test.
    QCOMPARE(t.HP.values[123456], std::get<double>(c.HP[123456]));
    QCOMPARE(t.EFF.values.back(), std::get<double>(c.EFF.back()));
    const auto names = quorrin::prop_names(t);
    QCOMPARE(names.size(), std::size_t(props));
    // For p = 17 the diameter is 5 + 17 % 16 = 6 and the pitch 3 + 17 % 9 = 11; all diameters are
    // whole, so there is no point.
    QCOMPARE(names[17], std::string("6 X 11"));
}

void tst_prop_tables::large_workbook() {
    // A workbook of over 50 MB: the catalogue plus a sheet of long random texts. The texts
    // land in the shared-string table, which the reader inflates and parses in full.
    Catalogue c = two_propellers();
    auto sheets = c.sheets();
    testwb::Sheet notes{"Notes", {}};
    std::mt19937 rng(11);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The bounds are inclusive and cover the 64 characters; index 64 would be the terminating zero
    // of the array.
    std::uniform_int_distribution<int> pick(0, 63);
    // 2200 texts of 32000 characters are 70.4 million characters. With 64 equally likely symbols
    // each carries 6 bits, so compression cannot bring them much below 52.8 MB. The length also
    // stays under the 32767 characters that an Excel cell can hold.
    for (int i = 0; i < 2200; ++i) {
        std::string text(32000, ' ');
        for (char& ch : text) {
            ch = alphabet[pick(rng)];
        }
        notes.rows.emplace_back(std::move(text));
    }
    // Puts the notes between V and RPM, so the reader has to find needed sheets on both sides of
    // them.
    sheets.insert(sheets.begin() + 3, std::move(notes));
    const std::string path = write("large.xlsx", sheets);
    // Checks the test's own input: with a smaller file the remaining checks would pass without
    // having tried a large one.
    QVERIFY(QFileInfo(QString::fromStdString(path)).size() > 50'000'000);
    const PropTables t = quorrin::read_prop_tables(path, {});
    QCOMPARE(t.V.values, std::vector<double>({10, 20, 10, 20, 30}));
    QCOMPARE(names_of(t), QStringList({"10.0 X 6", "10.5 X 8"}));
}

QTEST_APPLESS_MAIN(tst_prop_tables)
#include "tst_prop_tables.moc"
