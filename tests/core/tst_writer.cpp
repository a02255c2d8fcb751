// The catalogue writer: what it writes reads back through the catalogue reader as the
// same tables, bit for bit, and a failed write leaves the target as it was.

#include <zip.h>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/catalogue/prop_tables.h"
#include "core/catalogue/reader/workbook.h"
#include "core/catalogue/source_sheet.h"
#include "core/catalogue/writer.h"
#include "core/errors.h"

using quorrin::Cell;
using quorrin::NumberArray;
using quorrin::PropTables;

Q_DECLARE_METATYPE(PropTables)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Cell number(double x) {
    Cell c;
    c.kind = Cell::Kind::Number;
    c.number = x;
    return c;
}

Cell text(const std::string& s) {
    Cell c;
    c.kind = Cell::Kind::Text;
    c.text = s;
    return c;
}

NumberArray array(std::vector<double> values) {
    NumberArray a;
    a.values = std::move(values);
    return a;
}

// One propeller whose single block spans all the given points.
PropTables one_propeller(std::vector<double> v, std::vector<double> rpm, std::vector<double> hp,
                         std::vector<double> eff) {
    PropTables t;
    t.DIAMETER = {number(10.0)};
    t.PITCH = {text("6")};
    t.STARTNUM = array({1.0});
    t.ENDNUM = array({static_cast<double>(v.size())});
    t.V = array(std::move(v));
    t.RPM = array(std::move(rpm));
    t.HP = array(std::move(hp));
    t.EFF = array(std::move(eff));
    return t;
}

bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

QString diff_numbers(const char* sheet, const NumberArray& want, const NumberArray& got) {
    if (want.size() != got.size()) {
        return QStringLiteral("%1: %2 values, read back %3")
            .arg(sheet)
            .arg(want.size())
            .arg(got.size());
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (!same_bits(want.values[i], got.values[i])) {
            return QStringLiteral("%1[%2]: wrote %3, read back %4")
                .arg(sheet)
                .arg(i)
                .arg(want.values[i], 0, 'g', 17)
                .arg(got.values[i], 0, 'g', 17);
        }
    }
    return {};
}

QString diff_cells(const char* sheet, const std::vector<Cell>& want, const std::vector<Cell>& got) {
    if (want.size() != got.size()) {
        return QStringLiteral("%1: %2 cells, read back %3")
            .arg(sheet)
            .arg(want.size())
            .arg(got.size());
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i].kind != got[i].kind || want[i].text != got[i].text ||
            (want[i].kind == Cell::Kind::Number && !same_bits(want[i].number, got[i].number))) {
            return QStringLiteral("%1[%2] differs").arg(sheet).arg(i);
        }
    }
    return {};
}

// The first difference between two tables, or an empty text.
QString diff(const PropTables& want, const PropTables& got) {
    for (const QString& d :
         {diff_cells("DIAMETER", want.DIAMETER, got.DIAMETER),
          diff_cells("PITCH", want.PITCH, got.PITCH),
          diff_numbers("STARTNUM", want.STARTNUM, got.STARTNUM),
          diff_numbers("ENDNUM", want.ENDNUM, got.ENDNUM), diff_numbers("V", want.V, got.V),
          diff_numbers("RPM", want.RPM, got.RPM), diff_numbers("HP", want.HP, got.HP),
          diff_numbers("EFF", want.EFF, got.EFF)}) {
        if (!d.isEmpty()) {
            return d;
        }
    }
    return {};
}

std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QStringList entries_of(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class tst_writer : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void round_trip_data();
    void round_trip();
    void source_sheet();
    void whole_numbers_stay_whole();
    void package_structure();
    void same_tables_same_bytes();
    void refused_tables_data();
    void refused_tables();
    void failure_keeps_existing_target();
    void missing_folder();

  private:
    std::filesystem::path path(const char* name) const {
        return dir_.filePath(QString::fromUtf8(name)).toStdString();
    }
    QTemporaryDir dir_;
};

void tst_writer::round_trip_data() {
    QTest::addColumn<PropTables>("tables");

    // Values whose shortest exact text needs 17 significant digits, and the extremes.
    QTest::newRow("17 digits and extremes") << one_propeller(
        {0.1 + 0.2, 1.0 / 3.0, std::ldexp(1.0, -1074), std::numeric_limits<double>::max()},
        {2.0 / 3.0, std::numeric_limits<double>::min(), -0.0, 123456789012345678.0},
        {0.1, 1e-300, 9007199254740993.0, -1.0 / 7.0}, {0.6, 0.7000000000000001, 1e21, 5e-324});

    PropTables texts = one_propeller({10.0, 20.0}, {5000.0, 5000.0}, {0.1, 0.2}, {0.5, 0.6});
    texts.DIAMETER = {number(10.0), text("12.5"), number(7.25), text("9 <x> & \"q\"")};
    texts.PITCH = {text("6"), text("7.5 apce"), text("15deg"), text("ümlaut ≥ 4")};
    texts.STARTNUM = array({1.0, 1.0, 2.0, 2.0});
    texts.ENDNUM = array({2.0, 1.0, 2.0, 2.0});
    QTest::newRow("number and text diameters, texts with markup") << texts;

    // Characters XML cannot carry or a spreadsheet string escapes: C0 controls, a carriage
    // return, blanks at either end, and underscores that look like such an escape.
    PropTables escapes = one_propeller({10.0, 20.0}, {5000.0, 5000.0}, {0.1, 0.2}, {0.5, 0.6});
    escapes.DIAMETER = {number(10.0), text(" 12 "), text("a\tb\nc"), number(9.0), number(8.0),
                        number(7.0)};
    escapes.PITCH = {text("6\x01\x1f"),      text("cr\rhere"),      text("_x0041_"),
                     text("a_x00zz_b_x263A_"), text("&amp; <t> \"'"), text("\ttab")};
    escapes.STARTNUM = array({1.0, 1.0, 1.0, 1.0, 1.0, 1.0});
    escapes.ENDNUM = array({2.0, 2.0, 2.0, 2.0, 2.0, 2.0});
    QTest::newRow("texts with controls, blanks and escape-like underscores") << escapes;

    // Whole numbers up to 2^53 as digits, beyond as the shortest text, negative zero kept.
    QTest::newRow("whole numbers and negative zero") << one_propeller(
        {1.0, 100000.0, 9007199254740991.0, 9007199254740992.0},
        {-0.0, 0.0, -5000.0, 1e22}, {0.5, 1e-7, 123456.5, -1.0}, {0.0, 1.0, 2.0, 3.0});

    // Not-a-number is written as no cell, which reads back as not-a-number; a trailing
    // one cannot be told from the end of the column, so the gaps here sit inside.
    QTest::newRow("not-a-number as no cell")
        << one_propeller({kNaN, 10.0, kNaN, 30.0}, {5000.0, kNaN, 5000.0, 5000.0},
                         {0.1, 0.2, 0.3, 0.4}, {0.5, kNaN, kNaN, 0.8});
}

void tst_writer::round_trip() {
    QFETCH(PropTables, tables);
    const std::filesystem::path target = path("round_trip.xlsx");
    quorrin::write_catalogue(tables, target);
    const PropTables back = quorrin::read_prop_tables(target.string(), {});
    const QString difference = diff(tables, back);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY2(entries_of(dir_.path()) == QStringList({"round_trip.xlsx"}),
             "the temporary file was left behind");
    // Every part is deflated, the sheets whose number texts were rewritten among them.
    int error = 0;
    zip_t* archive = zip_open(target.c_str(), ZIP_RDONLY, &error);
    QVERIFY(archive != nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        QCOMPARE(zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat), 0);
        QVERIFY2(stat.comp_method == ZIP_CM_DEFLATE, stat.name);
    }
    zip_discard(archive);
}

// The SOURCE sheet: written after the eight, read back text for text, and no concern of
// the window's reader, which gives the same tables with it as without.
void tst_writer::source_sheet() {
    PropTables t = one_propeller({10.0, 20.0}, {5000.0, 5000.0}, {0.1, 0.2}, {0.5, 0.6});
    const PropTables without = t;
    t.SOURCE = {"maker's performance table, computed (PER3_10x6.dat)"};
    quorrin::write_catalogue(t, path("with_source.xlsx"));
    quorrin::write_catalogue(without, path("without_source.xlsx"));
    QCOMPARE(quorrin::read_source_sheet(path("with_source.xlsx").string(), 1), t.SOURCE);
    QCOMPARE(quorrin::read_source_sheet(path("without_source.xlsx").string(), 1),
             std::vector<std::string>());
    const PropTables back = quorrin::read_prop_tables(path("with_source.xlsx").string(), {});
    QVERIFY(back.SOURCE.empty());
    const QString difference =
        diff(quorrin::read_prop_tables(path("without_source.xlsx").string(), {}), back);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_writer::whole_numbers_stay_whole() {
    // Row numbers and whole speeds read back as tables of whole numbers, whose text is
    // the digits alone (the names show "10 X 6", not "10.0 X 6").
    PropTables t = one_propeller({10.0, 20.0, 30.0}, {5000.0, 5000.0, 6000.0}, {0.1, 0.2, 0.3},
                                 {0.5, 0.6, 0.7});
    t.DIAMETER = {number(10.0), number(12.0)};
    t.PITCH = {text("6"), text("8")};
    t.STARTNUM = array({1.0, 3.0});
    t.ENDNUM = array({2.0, 3.0});
    const std::filesystem::path target = path("whole.xlsx");
    quorrin::write_catalogue(t, target);
    const PropTables back = quorrin::read_prop_tables(target.string(), {});
    QVERIFY(back.STARTNUM.whole && back.ENDNUM.whole && back.V.whole && back.RPM.whole);
    QVERIFY(!back.HP.whole);
    const auto names = quorrin::prop_names(back);
    QCOMPARE(names, std::vector<std::string>({"10 X 6", "12 X 8"}));
    const quorrin::Workbook book(target.string());
    for (const char* sheet : {"DIAMETER", "PITCH", "STARTNUM", "ENDNUM", "V", "RPM", "HP", "EFF"}) {
        QVERIFY2(book.has_sheet(sheet), sheet);
    }
}

// The package holds what a spreadsheet program needs of it: content types naming every
// part, the workbook's relationships to each sheet and to the shared strings, and the cell
// parts in the layout the reader's fast scanner reads.
void tst_writer::package_structure() {
    PropTables t = one_propeller({10.0, 20.0}, {5000.0, 5000.0}, {0.1, 0.2}, {0.5, 0.6});
    t.SOURCE = {"UIUC propeller data, measured"};
    const std::filesystem::path target = path("structure.xlsx");
    quorrin::write_catalogue(t, target);
    int error = 0;
    zip_t* archive = zip_open(target.c_str(), ZIP_RDONLY, &error);
    QVERIFY(archive != nullptr);
    const auto part = [&](const char* name) {
        std::string text;
        zip_file_t* f = zip_fopen(archive, name, 0);
        if (f == nullptr) {
            return text;
        }
        char buffer[4096];
        zip_int64_t n = 0;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        zip_fclose(f);
        return text;
    };
    const std::string types = part("[Content_Types].xml");
    const std::string rels = part("xl/_rels/workbook.xml.rels");
    const std::string workbook = part("xl/workbook.xml");
    for (int s = 1; s <= 9; ++s) {
        const std::string sheet = "worksheets/sheet" + std::to_string(s) + ".xml";
        QVERIFY2(types.find("PartName=\"/xl/" + sheet + "\"") != std::string::npos, sheet.c_str());
        QVERIFY2(rels.find("Target=\"" + sheet + "\"") != std::string::npos, sheet.c_str());
        QVERIFY2(!part(("xl/" + sheet).c_str()).empty(), sheet.c_str());
    }
    QVERIFY(types.find("PartName=\"/xl/sharedStrings.xml\"") != std::string::npos);
    QVERIFY(rels.find("Target=\"sharedStrings.xml\"") != std::string::npos);
    QVERIFY(workbook.find("<sheet name=\"SOURCE\" sheetId=\"9\"") != std::string::npos);
    // Each text once, every use counted; the first sheet selected, its rows numbered.
    const std::string strings = part("xl/sharedStrings.xml");
    QVERIFY2(strings.find("count=\"11\" uniqueCount=\"11\"") != std::string::npos,
             strings.c_str());
    const std::string first = part("xl/worksheets/sheet1.xml");
    QVERIFY2(first.find("<dimension ref=\"A1:A2\"/><sheetViews><sheetView tabSelected=\"1\"") !=
                 std::string::npos,
             first.c_str());
    QVERIFY2(first.find("<row r=\"2\"><c r=\"A2\"><v>10</v></c></row></sheetData>") !=
                 std::string::npos,
             first.c_str());
    QVERIFY(part("xl/worksheets/sheet2.xml").find("tabSelected") == std::string::npos);
    QVERIFY(!part("xl/styles.xml").empty() && !part("docProps/core.xml").empty());
    zip_discard(archive);
}

void tst_writer::same_tables_same_bytes() {
    const PropTables t =
        one_propeller({0.1 + 0.2, 20.0}, {5000.0, 5000.0}, {1.0 / 3.0, 0.2}, {0.5, 0.6});
    quorrin::write_catalogue(t, path("first.xlsx"));
    quorrin::write_catalogue(t, path("second.xlsx"));
    const std::string first = bytes_of(path("first.xlsx"));
    QVERIFY(!first.empty());
    QVERIFY(first == bytes_of(path("second.xlsx")));
}

void tst_writer::refused_tables_data() {
    QTest::addColumn<PropTables>("tables");
    QTest::addColumn<QString>("message");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("infinite airspeed")
        << one_propeller({10.0, inf}, {5000.0, 5000.0}, {0.1, 0.2}, {0.5, 0.6})
        << QStringLiteral("sheet \"V\", row 3: an infinite value cannot be written");
    QTest::newRow("infinite diameter") << [] {
        PropTables t = one_propeller({10.0}, {5000.0}, {0.1}, {0.5});
        t.DIAMETER = {number(-std::numeric_limits<double>::infinity())};
        return t;
    }() << QStringLiteral("sheet \"DIAMETER\", row 2: an infinite value cannot be written");
    QTest::newRow("number pitch") << [] {
        PropTables t = one_propeller({10.0}, {5000.0}, {0.1}, {0.5});
        t.PITCH = {number(6.0)};
        return t;
    }() << QStringLiteral("sheet \"PITCH\", row 2: a pitch is written as text only");
    QTest::newRow("a source for each of fewer propellers") << [] {
        PropTables t = one_propeller({10.0}, {5000.0}, {0.1}, {0.5});
        t.SOURCE = {"a", "b"};
        return t;
    }() << QStringLiteral("sheet \"SOURCE\": 2 sources for 1 propellers");
    QTest::newRow("NUL in a pitch")
        <<
        [] {
            PropTables t = one_propeller({10.0}, {5000.0}, {0.1}, {0.5});
            t.PITCH = {text(std::string("6\0E", 3))};
            return t;
        }()
        << QStringLiteral(
               "sheet \"PITCH\", row 2: the text \"6\" is followed by a NUL byte, "
               "which a workbook cannot hold");
    QTest::newRow("Latin-1 in a text diameter")
        <<
        [] {
            PropTables t = one_propeller({10.0}, {5000.0}, {0.1}, {0.5});
            t.DIAMETER = {text("10 Zoll gr\xfcn")};
            return t;
        }()
        << QStringLiteral(
               "sheet \"DIAMETER\", row 2: the text \"10 Zoll gr\" is followed by "
               "bytes that are not UTF-8, which a workbook cannot hold");
    QTest::newRow("more points than a sheet holds") << [] {
        PropTables t = one_propeller({10.0}, {5000.0}, {0.1}, {0.5});
        t.EFF.values.assign(1048576, 0.5);
        return t;
    }() << QStringLiteral("sheet \"EFF\": 1048576 values do not fit in a sheet (at most 1048575)");
}

void tst_writer::refused_tables() {
    QFETCH(PropTables, tables);
    QFETCH(QString, message);
    const std::filesystem::path target = path("refused.xlsx");
    std::filesystem::remove(target);
    try {
        quorrin::write_catalogue(tables, target);
        QFAIL("no error");
    } catch (const quorrin::CatalogueError& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QString::fromStdString(target.string()) + ": " + message);
    }
    QVERIFY(!std::filesystem::exists(target));
    QVERIFY2(entries_of(dir_.path()).filter("refused").isEmpty(), "a temporary file was left");
}

void tst_writer::failure_keeps_existing_target() {
    const std::filesystem::path target = path("existing.xlsx");
    const PropTables good = one_propeller({10.0, 20.0}, {5000.0, 5000.0}, {0.1, 0.2}, {0.5, 0.6});
    quorrin::write_catalogue(good, target);
    const std::string before = bytes_of(target);
    PropTables bad = good;
    bad.HP.values.back() = std::numeric_limits<double>::infinity();
    QVERIFY_THROWS_EXCEPTION(quorrin::CatalogueError, quorrin::write_catalogue(bad, target));
    QVERIFY(bytes_of(target) == before);
    QVERIFY(diff(good, quorrin::read_prop_tables(target.string(), {})).isEmpty());
    QVERIFY2(entries_of(dir_.path()).filter("existing").size() == 1, "a temporary file was left");
}

void tst_writer::missing_folder() {
    const std::filesystem::path target = path("no such folder") / "out.xlsx";
    const PropTables t = one_propeller({10.0}, {5000.0}, {0.1}, {0.5});
    try {
        quorrin::write_catalogue(t, target);
        QFAIL("no error");
    } catch (const quorrin::IoError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(QString::fromStdString(target.string())),
                 e.what());
    }
    QVERIFY(!std::filesystem::exists(target.parent_path()));
}

QTEST_GUILESS_MAIN(tst_writer)
#include "tst_writer.moc"
