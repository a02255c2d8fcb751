// The workbook reader over files from different writers, hand-made layouts that real
// writers produce, and broken files.
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <optional>

#include <charconv>
#include <limits>

#include "core/catalogue/reader/workbook.h"
#include "core/catalogue/reader/xml_memory.h"
#include "core/errors.h"
#include "workbook_builders.h"

using quorrin::CatalogueError;
using quorrin::Cell;
using quorrin::Workbook;

namespace {

// Cells as short texts, so that a failed comparison shows what was read:
// "n:1.5" number (shortest round-trip digits), "t:abc" text, "b:1" boolean, "-" empty.
QStringList describe(const std::vector<Cell>& cells) {
    QStringList out;
    for (const Cell& c : cells) {
        switch (c.kind) {
            case Cell::Kind::Empty:
                out << "-";
                break;
            case Cell::Kind::Number: {
                char buf[64];
                // Without a precision to_chars gives the shortest digits that read back to the
                // same double, whatever the locale. It writes no terminating zero, so the length
                // comes from r.ptr.
                const auto r = std::to_chars(buf, buf + sizeof buf, c.number);
                out << "n:" + QString::fromLatin1(buf, int(r.ptr - buf));
                break;
            }
            case Cell::Kind::Text:
                out << "t:" + QString::fromStdString(c.text);
                break;
            case Cell::Kind::Boolean:
                // A boolean cell keeps its value in the number field, as 0 or 1.
                out << "b:" + QString::number(c.number);
                break;
        }
    }
    return out;
}

// The value list that tools/make_test_fixtures.py writes with openpyxl as well.
std::vector<testwb::Value> writer_values() {
    // The monostate is an empty cell in the middle of the column, and "6" is a text that must not
    // turn into a number. The order has to match writer_expected and the script's list.
    return {1.5,       std::string("6"),         true, std::monostate{},
            -2.5e-300, std::string("Ünï & <x>"), 42.0, false,
            1e300};
}

// One entry for each value of writer_values, in the same order and in the notation of describe.
const QStringList writer_expected = {"n:1.5",       "t:6",  "b:1", "-",       "n:-2.5e-300",
                                     "t:Ünï & <x>", "n:42", "b:0", "n:1e+300"};

// Takes the cells as finished XML and does not compare their references with r, so a test can make
// the two disagree.
std::string row(int r, const std::string& cells) {
    return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
}

// Puts v into the XML unescaped. That lets tests pass entities such as "&#49;2", stray spaces and
// malformed numbers straight to the reader.
std::string num(const std::string& ref, const std::string& v) {
    return "<c r=\"" + ref + "\"><v>" + v + "</v></c>";
}

std::string one_sheet(const std::string& rows, const testwb::RawOptions& options = {}) {
    return testwb::raw_workbook({{"S", testwb::sheet_xml(rows)}}, options);
}

// Cells refer to the items by their position, counted from 0.
std::string sst(const std::string& items) {
    return std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + testwb::main_ns + "\">" + items +
           "</sst>";
}

// Rows for sheets larger than the pieces in which sheets are parsed (some tens of kilobytes):
// rows from..to-1 without row or cell references, or with both; the value of row k is k.
std::string counted_rows(int from, int to, bool references, const std::string& prefix = "") {
    // Rows without references get their number from the row before them. So value k lands in row k
    // only if the sheet has reached row from - 1 when these rows begin.
    std::string out;
    for (int k = from; k < to; ++k) {
        const std::string n = std::to_string(k);
        out += references ? "<" + prefix + "row r=\"" + n + "\"><" + prefix + "c r=\"A" + n +
                                "\"><" + prefix + "v>" + n + "</" + prefix + "v></" + prefix +
                                "c></" + prefix + "row>"
                          : "<" + prefix + "row><" + prefix + "c><" + prefix + "v>" + n + "</" +
                                prefix + "v></" + prefix + "c></" + prefix + "row>";
    }
    return out;
}

// What counted_rows(2, to) reads as.
QStringList counted_values(int to) {
    // Starts at 2 because column_a leaves out the header row. The value of row k is at index k -
    // 2, and counted_values(8000) has 7998 entries.
    QStringList out;
    for (int k = 2; k < to; ++k) {
        out << "n:" + QString::number(k);
    }
    return out;
}

// Text of about 100 KB that repeats row end and start tags, for places where a text search
// for the end of a row would find them.
std::string row_tags_text() {
    std::string out;
    // At least 100000 characters, more than a piece holds, so a piece boundary is bound to be
    // looked for inside the text.
    while (out.size() < 100000) {
        out += "</row><row>";
    }
    return out;
}

}  // namespace

class tst_workbook : public QObject {
    Q_OBJECT

  private slots:
    void writers_data();
    void writers();
    void layouts_data();
    void layouts();
    void formulas_fixture();
    void broken_data();
    void broken();
    void file_errors();
    void sheets_read_again();
    void pieces_data();
    void pieces();
    void errors_across_pieces_data();
    void errors_across_pieces();
    void large_sheet_is_never_held_whole();
};

void tst_workbook::writers_data() {
    QTest::addColumn<QString>("file");  // empty: written here by libxlsxwriter
    QTest::addColumn<int>("writer");
    // The enum goes through the table as an int, which needs no metatype declaration; writers()
    // casts it back.
    QTest::newRow("libxlsxwriter shared strings")
        << QString() << int(testwb::Writer::SharedStrings);
    QTest::newRow("libxlsxwriter constant memory, inline strings")
        << QString() << int(testwb::Writer::ConstantMemory);
    // The file exists already, so the 0 for the writer is not used.
    QTest::newRow("openpyxl, inline strings and absolute targets")
        << QStringLiteral(QUORRIN_TEST_DATA_DIR "/openpyxl_cells.xlsx") << 0;
}

void tst_workbook::writers() {
    QFETCH(QString, file);
    QFETCH(int, writer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::string path = file.toStdString();
    if (path.empty()) {
        path = dir.filePath("cells.xlsx").toStdString();
        testwb::write_xlsx(path,
                           {{"Other", {1.0, 2.0}}, {"Cells", writer_values()}, {"Cells2", {3.0}}},
                           testwb::Writer(writer));
    }
    const Workbook book(path);
    QCOMPARE(describe(book.column_a("Cells")), writer_expected);
    // The same bytes opened from memory read the same.
    const Workbook from_memory = Workbook::from_bytes(testwb::read_file(path), "mem.xlsx");
    // Reading from memory takes a display name in place of a path; it is the name that opens the
    // error messages.
    QCOMPARE(describe(from_memory.column_a("Cells")), writer_expected);
    QCOMPARE(from_memory.display_name(), std::string("mem.xlsx"));
}

void tst_workbook::layouts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("expected");
    // Whether column_a_numbers reads the sheet (1) or leaves it to column_a (0); -1: either.
    QTest::addColumn<int>("as_numbers");
    // Most layouts leave as_numbers at -1: column_a_numbers may then read the sheet or decline it,
    // as long as what it returns agrees with column_a.
    const auto add = [](const char* name, const std::string& bytes, const QStringList& expected,
                        const char* sheet = "S", int as_numbers = -1) {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << QString(sheet) << expected
                            << as_numbers;
    };
    const std::string header = row(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>h</t></is></c>");

    // The forms that writers of catalogues give their rows, and forms close to them that
    // must be read as parsing reads them.
    const auto inline_text = [](int r, const std::string& t) {
        const std::string n = std::to_string(r);
        return "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is>" + t +
               "</is></c></row>";
    };
    // Three spellings of a plain number cell: with a type, with spans and a style, and with single
    // quotes, spaces and a plus sign. Rows 4 and 5 are not there and come out as two empty cells
    // before the 7.
    const std::string numbers_form =
        "<row r=\"2\"><c r=\"A2\" t=\"n\"><v>4</v></c></row>"
        "<row r=\"3\" spans=\"1:1\"><c r=\"A3\" s=\"1\"><v>-5.5e3</v>"
        "</c></row><row r=\"6\"><c r='A6' t='n'><v> +7 </v></c></row>";
    add("numbers in the written form", one_sheet(header + numbers_form),
        {"n:4", "n:-5500", "-", "-", "n:7"}, "S", 1);
    // Index 0 is the header and is not returned, so the first value is item 1, "ten". The escape
    // _x000D_ becomes a carriage return, the preserved spaces stay, and an empty t element gives
    // an empty text, not an empty cell.
    add("shared and inline strings in the written form",
        one_sheet(row(1, "<c r=\"A1\" t=\"s\"><v>0</v></c>") +
                      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>" +
                      inline_text(3, "<t xml:space=\"preserve\"> a_x000D_b </t>") +
                      inline_text(4, "<t></t>"),
                  {sst("<si><t>head</t></si><si><t>ten</t></si>")}),
        {"t:ten", "t: a\rb ", "t:"}, "S", 0);
    // The entity &#49; is the digit 1, so the cell holds 12. column_a_numbers leaves the sheet to
    // column_a, which reads it.
    add("an entity in a number", one_sheet(row(2, num("A2", "&#49;2"))), {"n:12"}, "S", 0);
    add("a comment between rows",
        one_sheet(row(2, num("A2", "1")) + "<!-- x -->" + row(3, num("A3", "2"))), {"n:1", "n:2"});
    // The 3 replaces the 1 at the place of row 2; the list neither grows nor changes order.
    add("a row given twice: the later one counts",
        one_sheet(row(2, num("A2", "1")) + row(3, num("A3", "2")) + row(2, num("A2", "3"))),
        {"n:3", "n:2"});
    // The x in B2 would be a malformed number in column A. No error is expected, because the
    // values of other columns are not looked at.
    add("a cell in column B beside A",
        one_sheet(row(2, num("A2", "1") + num("B2", "x")) + row(3, num("A3", "2"))),
        {"n:1", "n:2"});
    // The row element decides: the cell named A7 lies in row 2, and its reference tells no more
    // than the column.
    add("a cell reference naming another row",
        one_sheet(row(2, num("A7", "1")) + row(3, num("A3", "2"))), {"n:1", "n:2"});
    add("a formula with its value",
        one_sheet(row(2, "<c r=\"A2\"><f>1+1</f><v>2</v></c>") + row(3, num("A3", "2"))),
        {"n:2", "n:2"});
    add("whitespace between the tags",
        one_sheet(row(2, num("A2", "1")) + "\n  " + row(3, num("A3", "2"))), {"n:1", "n:2"});
    // A single text is enough for column_a_numbers to decline the whole column; it does not return
    // the numbers before it.
    add("a text among numbers",
        one_sheet(header + row(2, num("A2", "1")) + inline_text(3, "<t>x</t>")), {"n:1", "t:x"},
        "S", 0);

    // Rows 3 to 4 and 6 to 8 are absent, which gives two and three empty cells, so that index k
    // still means row k + 2.
    add("sparse rows keep their places",
        one_sheet(header + row(2, num("A2", "1")) + row(5, num("A5", "2")) +
                  row(9, num("A9", "3"))),
        {"n:1", "-", "-", "n:2", "-", "-", "-", "n:3"});
    // The first row is row 1 and its 100 is dropped as the header. The 9 is the second cell of its
    // row, so it counts as column B.
    add("rows and cells without references count on",
        one_sheet("<row><c><v>100</v></c></row><row><c><v>1</v></c><c><v>9</v></c></row>"
                  "<row><c><v>2</v></c></row>"),
        {"n:1", "n:2"});
    add("a row without reference follows the previous one",
        one_sheet(row(3, num("A3", "1")) + "<row><c><v>2</v></c></row>"), {"-", "n:1", "n:2"});
    // The row has no number of its own and takes 4 from its cell A4. Rows 2 and 3 come before it
    // as empty cells.
    add("a row without reference takes its cells' row",
        one_sheet("<row>" + num("A4", "4") + "</row>"), {"-", "-", "n:4"});
    // The list ends at row 3, the last row with a value in column A; B50 does not stretch it to
    // row 50.
    add("cells in other columns are ignored",
        one_sheet(header + row(2, num("B2", "5")) + row(3, num("A3", "1") + num("B3", "6")) +
                  row(4, num("C4", "7")) + row(50, num("B50", "8"))),
        {"-", "n:1"});
    // A cell without a reference comes after the one before it, so the 6 that follows B2 is in
    // column C.
    add("a cell without reference after column A is not in A",
        one_sheet(row(2, num("B2", "5") + "<c><v>6</v></c>") + row(3, num("A3", "1"))),
        {"-", "n:1"});
    // The blank A2 holds its place because a value follows. The blanks in rows 4 and 5 come after
    // the last value and are dropped, also the one with an empty v element.
    add("styled blank cells are empty and do not extend the column",
        one_sheet(row(2, "<c r=\"A2\" s=\"1\"/>") + row(3, num("A3", "1")) +
                  row(4, "<c r=\"A4\" s=\"1\"/>") + row(5, "<c r=\"A5\" s=\"2\"><v></v></c>")),
        {"-", "n:1"});
    add("a header only gives no rows", one_sheet(header), {});
    // The worksheet element closes at once. That is an empty sheet, not an error.
    add("no sheetData gives no rows",
        testwb::raw_workbook(
            {{"S", std::string("<worksheet xmlns=\"") + testwb::main_ns + "\"/>"}}),
        {});
    // The runs of item 1 join to "10" + " X " + "6", and the run properties add nothing. The index
    // " 2 " is read despite its spaces, while the single space that is item 2 is kept as text.
    add("shared strings with rich-text runs and preserved spaces",
        one_sheet(row(2, "<c r=\"A2\" t=\"s\"><v>1</v></c>") +
                      row(3, "<c r=\"A3\" t=\"s\"><v>0</v></c>") +
                      row(4, "<c r=\"A4\" t=\"s\"><v> 2 </v></c>"),
                  {sst("<si><t>plain</t></si><si><r><rPr><b/></rPr><t>10</t></r><r><t "
                       "xml:space=\"preserve\"> X </t></r><r><t>6</t></r></si><si><t "
                       "xml:space=\"preserve\"> </t></si>")}),
        {"t:10 X 6", "t:plain", "t: "});
    // In the last cell _x005F_ stands for an underscore, which leaves "_x0041_". That result is
    // not decoded a second time; otherwise it would end up as the letter A.
    add("inline strings with runs, CDATA, escapes",
        one_sheet(
            row(2, "<c r=\"A2\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>") +
            row(3, "<c r=\"A3\" t=\"inlineStr\"><is><t><![CDATA[x<y]]></t></is></c>") +
            row(4, "<c r=\"A4\" t=\"inlineStr\"><is><t>1&amp;2&#x263A;</t></is></c>") +
            row(5, "<c r=\"A5\" t=\"inlineStr\"><is><t>a_x000D_b_x005F_x0041_</t></is></c>")),
        {"t:ab", "t:x<y", QString::fromUtf8("t:1&2\u263A"), "t:a\rb_x0041_"});
    add("element names with a namespace prefix",
        testwb::raw_workbook(
            {{"S", std::string("<x:worksheet xmlns:x=\"") + testwb::main_ns +
                       "\"><x:sheetData><x:row r=\"2\"><x:c r=\"A2\"><x:v>3</x:v></x:c></x:row>"
                       "</x:sheetData></x:worksheet>"}}),
        {"n:3"});
    // The fields of RawOptions go by position: the shared strings part, absolute targets, and a
    // sheet stored without compression.
    add("absolute relationship targets",
        one_sheet(row(2, num("A2", "1")), testwb::RawOptions{"", true, false}), {"n:1"});
    // The name is written into the workbook part as escaped XML and asked for in its plain form,
    // A&B.
    add("sheet names are matched after XML escapes",
        testwb::raw_workbook({{"A&amp;B", testwb::sheet_xml(row(2, num("A2", "1")))}}), {"n:1"},
        "A&B");
    // An error value reads as text. The formula in row 6 has no cached value and reads as empty,
    // but keeps its place because row 7 follows.
    add("formula cells read as their cached values",
        one_sheet(row(2, "<c r=\"A2\"><f>1+1</f><v>2</v></c>") +
                  row(3, "<c r=\"A3\" t=\"str\"><f>A1</f><v>10 X 6</v></c>") +
                  row(4, "<c r=\"A4\" t=\"b\"><f>TRUE()</f><v>1</v></c>") +
                  row(5, "<c r=\"A5\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>") +
                  row(6, "<c r=\"A6\"><f>A2</f></c>") + row(7, num("A7", "7"))),
        {"n:2", "t:10 X 6", "b:1", "t:#DIV/0!", "-", "n:7"});
    // Values beyond the range of double are not refused: too large gives infinity with its sign,
    // too small gives 0, and -0 keeps its sign. The smallest double prints as 5e-324 because
    // describe writes the shortest digits.
    add("numbers at the limits of double",
        one_sheet(row(2, num("A2", "1.7976931348623157e308")) +
                  row(3, num("A3", "-1.7976931348623157E+308")) +
                  row(4, num("A4", "4.9406564584124654e-324")) +
                  row(5, num("A5", "2.2250738585072014e-308")) +
                  row(6, "<c r=\"A6\" t=\"n\"><v> +3 </v></c>") +
                  row(7, num("A7", "1.797693134862316e+308")) + row(8, num("A8", "-1e400")) +
                  row(9, num("A9", "1e-400")) + row(10, num("A10", "-0"))),
        {"n:1.7976931348623157e+308", "n:-1.7976931348623157e+308", "n:5e-324",
         "n:2.2250738585072014e-308", "n:3", "n:inf", "n:-inf", "n:0", "n:-0"});
    add("rows out of order find their places",
        one_sheet(row(4, num("A4", "3")) + row(2, num("A2", "1")) + row(3, num("A3", "2"))),
        {"n:1", "n:2", "n:3"});
    // The word "true" is accepted beside the digits; broken_data has the value 2, which is
    // refused.
    add("booleans",
        one_sheet(row(2, "<c r=\"A2\" t=\"b\"><v>0</v></c>") +
                  row(3, "<c r=\"A3\" t=\"b\"><v>true</v></c>")),
        {"b:0", "b:1"});
    add("lower-case cell references", one_sheet(row(2, num("a2", "1"))), {"n:1"});

    // The relationship target in a different case and through "..": part names are
    // case-insensitive and targets are relative to the workbook part's folder.
    auto parts = testwb::raw_parts({{"S", testwb::sheet_xml(row(2, num("A2", "1")))}});
    // Taken by reference, so that the change lands in the parts that make_zip packs below.
    for (auto& [name, data] : parts) {
        if (name == "xl/_rels/workbook.xml.rels") {
            const auto at = data.find("worksheets/sheet1.xml");
            // From the folder xl the target goes up and back down to xl/Worksheets/Sheet1.xml,
            // which must find the part xl/worksheets/sheet1.xml.
            data.replace(at, std::string("worksheets/sheet1.xml").size(),
                         "../xl/./Worksheets/Sheet1.xml");
        }
    }
    add("relative target with .. and another case", testwb::make_zip(parts), {"n:1"});

    // The last row the format allows; rows in between are materialised as empty cells.
    QStringList last(1048575, "-");
    // The list has 1048576 - 1 entries, since the header row is left out; its last entry is row
    // 1048576.
    last.back() = "n:9";
    add("a value in the last row of the format", one_sheet(row(1048576, num("A1048576", "9"))),
        last);
}

void tst_workbook::layouts() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, sheet);
    QFETCH(QStringList, expected);
    const Workbook book = Workbook::from_bytes(bytes.toStdString(), "layout.xlsx");
    QFETCH(int, as_numbers);
    const std::vector<Cell> cells = book.column_a(sheet.toStdString());
    // The cells are the reference here: the numbers are compared with them below, and they in turn
    // with the expected texts.
    const QStringList got = describe(cells);
    // The numbers, when given, are those of the cells, empty ones as not-a-number.
    const std::optional<std::vector<double>> numbers = book.column_a_numbers(sheet.toStdString());
    // At -1 it is left open whether numbers come back, but numbers that do come back are still
    // compared below.
    if (as_numbers >= 0) {
        QCOMPARE(numbers.has_value(), as_numbers == 1);
    }
    if (numbers) {
        QCOMPARE(numbers->size(), cells.size());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (cells[k].kind == Cell::Kind::Number) {
                QCOMPARE((*numbers)[k], cells[k].number);
            } else {
                // An empty cell is the one kind that may stand as not-a-number. A text or boolean
                // cell means that column_a_numbers should have declined, so it fails the test. The
                // sheet row is k + 2, past the header and counted from 1.
                QVERIFY2(cells[k].kind == Cell::Kind::Empty && std::isnan((*numbers)[k]),
                         qPrintable(QString("row %1").arg(k + 2)));
            }
        }
    }
    // Spares a comparison and printout of a million entries. For the long list here it loses
    // nothing: with the same size, the same last value and as many "-" as there are other entries,
    // the lists are equal.
    if (expected.size() > 100) {
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got.back(), expected.back());
        QCOMPARE(got.count("-"), expected.count("-"));
    } else {
        QCOMPARE(got, expected);
    }
}

void tst_workbook::formulas_fixture() {
    // Written part by part as spreadsheet applications write it (tools/make_test_fixtures.py).
    const Workbook book(QUORRIN_TEST_DATA_DIR "/formulas_cached.xlsx");
    // The cached values are what counts; no formula is computed. The last text is a single space,
    // which must survive.
    QCOMPARE(describe(book.column_a("Formulas")),
             QStringList({"n:2", "t:10 X 6", "b:1", "t:#DIV/0!", "-", "-", "t:10 X 6", "t: "}));
}

void tst_workbook::broken_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("fragments");
    // The fragments must all occur in the message. broken() checks the display name at its start,
    // so few rows repeat it.
    const auto add = [](const char* name, const std::string& bytes, const QStringList& fragments,
                        const char* sheet = "S") {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << QString(sheet) << fragments;
    };
    const std::string good = one_sheet(row(2, num("A2", "1")) + row(3, num("A3", "2")));
    // Its sheet is stored without compression, so the text of a cell can be found and changed in
    // the bytes of the archive.
    const std::string stored =
        one_sheet(row(2, num("A2", "1")), testwb::RawOptions{"", false, true});

    add("empty file", "", {"not a workbook: the file is empty"});
    add("text file", "just some text, not a workbook\n", {"not a zip archive"});
    // A zip archive has its directory at the end, so the first half alone is not recognised as
    // one.
    add("truncated zip", good.substr(0, good.size() / 2), {"not a zip archive"});
    add("zip cut inside its directory", good.substr(0, good.size() - 30), {"broken.xlsx: "});
    std::string crc = stored;
    // Skips the three characters of "<v>" and turns the 1 into a 7. The length stays and the XML
    // remains well-formed, so the checksum alone can show the damage.
    crc[crc.find("<v>1</v>") + 3] = '7';
    add("damaged entry data (CRC)", crc, {"sheet \"S\"", "xl/worksheets/sheet1.xml", "CRC"});
    // A deflated part is inflated in one step; one that does not check out is reported as
    // the streaming reader finds it.
    const std::string part = "xl/worksheets/sheet1.xml";
    std::string deflated_crc = good;
    // Here the data stay as they were and the recorded checksum is changed.
    testwb::set_claimed_crc(deflated_crc, part, 0x12345678u);
    add("deflated entry with a wrong CRC", deflated_crc,
        {"broken.xlsx: sheet \"S\": cannot read xl/worksheets/sheet1.xml: CRC error"});
    std::string deflated_damage = good;
    // Changes one byte inside the compressed data. The offset is found in good, which has the same
    // layout as its copy.
    deflated_damage[testwb::entry_data(good, part) + 5] ^= 0x5A;
    add("damaged deflate stream", deflated_damage,
        {"broken.xlsx: sheet \"S\": cannot read xl/worksheets/sheet1.xml: Zlib error"});
    // The archive itself is in order, so the refusal has to come from looking for the workbook
    // part.
    add("zip without a workbook part", testwb::make_zip({{"hello.txt", "hello"}}),
        {"not a workbook (no xl/workbook.xml)"});
    add("missing sheet", good, {"no sheet named \"EFF\""}, "EFF");
    // Sheet names differ by case, unlike the names of the parts inside the archive.
    add("sheet names are exact", good, {"no sheet named \"s\""}, "s");
    add("malformed sheet XML",
        testwb::raw_workbook(
            {{"S", "<worksheet><sheetData><row r=\"2\"><c r=\"A2\"><v>1</v></c>"}}),
        {"sheet \"S\"", "xl/worksheets/sheet1.xml", "not well-formed XML"});
    auto bad_book = testwb::raw_parts({{"S", testwb::sheet_xml("")}});
    for (auto& [name, data] : bad_book) {
        if (name == "xl/workbook.xml") {
            // The sheet element is never closed. This concerns the workbook part, so the message
            // names no sheet.
            data = "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"></sheets>";
        }
    }
    add("malformed workbook part", testwb::make_zip(bad_book),
        {"xl/workbook.xml is not well-formed XML"});
    auto no_part = testwb::raw_parts({{"S", testwb::sheet_xml("")}});
    // Relies on raw_parts listing the sheet's part first. The workbook still names the sheet, so
    // the lookup succeeds and the part behind it is not found.
    no_part.erase(no_part.begin());
    add("sheet part missing", testwb::make_zip(no_part),
        {"sheet \"S\"", "part xl/worksheets/sheet1.xml is missing"});
    add("not a worksheet", testwb::raw_workbook({{"S", "<chartsheet/>"}}), {"is not a worksheet"});
    // The table has one string, index 0, and the cell asks for index 5. The message gives the row
    // of the cell.
    add("shared string index beyond the table",
        one_sheet(row(3, "<c r=\"A3\" t=\"s\"><v>5</v></c>"), {sst("<si><t>a</t></si>")}),
        {"sheet \"S\": row 3: shared string 5 does not exist"});
    add("shared string index not a number", one_sheet(row(2, "<c r=\"A2\" t=\"s\"><v>x</v></c>")),
        {"row 2: shared string index \"x\" is malformed"});
    // The whole text has to be a number; a parser that stopped at the comma would quietly return
    // 1.
    add("number with a decimal comma", one_sheet(row(7, num("A7", "1,5"))),
        {"sheet \"S\": row 7: number \"1,5\" is malformed"});
    // Common number parsers accept the word nan. Here it has to be refused, also because
    // not-a-number stands for an empty cell in column_a_numbers.
    add("number literal nan", one_sheet(row(2, num("A2", "nan"))), {"row 2: number \"nan\""});
    add("hexadecimal number", one_sheet(row(2, num("A2", "0x10"))), {"number \"0x10\""});
    add("boolean other than 0 or 1", one_sheet(row(4, "<c r=\"A4\" t=\"b\"><v>2</v></c>")),
        {"row 4: boolean value \"2\" is malformed"});
    add("unknown cell type", one_sheet(row(2, "<c r=\"A2\" t=\"q\"><v>2</v></c>")),
        {"row 2: cell type \"q\" is unknown"});
    // The number is also too large for 32 bits, so it must not wrap round to a row that exists.
    add("row reference beyond the format's rows",
        one_sheet(row(2, num("A2", "1")) + "<row r=\"99999999999\"><c><v>1</v></c></row>"),
        {"sheet \"S\": row \"99999999999\" is not a row number from 1 to 1048576"});
    // Rows count from 1. The row is refused although it has no cells.
    add("row reference 0", one_sheet("<row r=\"0\"/>"), {"row \"0\""});
    add("row reference not a number", one_sheet("<row r=\"2x\"/>"), {"row \"2x\""});
    add("malformed cell reference", one_sheet(row(6, "<c r=\"6A\"><v>1</v></c>")),
        {"row 6: cell reference \"6A\" is malformed"});
    // The letters are well formed, but ZZZZ would be column 475254 and the format ends at XFD,
    // column 16384.
    add("cell reference beyond the format's columns",
        one_sheet(row(6, "<c r=\"ZZZZ6\"><v>1</v></c>")), {"row 6: cell reference \"ZZZZ6\""});
    std::string bomb = good;
    // 0xF0000000 is 4026531840, the number in the message. The data behind the entry are small, so
    // the refusal rests on the claimed size, before memory is set aside for it.
    testwb::set_claimed_size(bomb, "xl/worksheets/sheet1.xml", 0xF0000000u);
    add("entry claiming more than 1 GiB", bomb,
        {"sheet \"S\"", "xl/worksheets/sheet1.xml claims 4026531840 bytes uncompressed"});
}

void tst_workbook::broken() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, sheet);
    QFETCH(QStringList, fragments);
    try {
        // Opening and reading share one try block, because some of these files fail when opened
        // and others when the sheet is read.
        const Workbook book = Workbook::from_bytes(bytes.toStdString(), "broken.xlsx");
        book.column_a(sheet.toStdString());
        QFAIL("no CatalogueError");
    } catch (const CatalogueError& e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.startsWith("broken.xlsx: "), qPrintable(message));
        for (const QString& f : fragments) {
            QVERIFY2(message.contains(f), qPrintable(message + " lacks " + f));
        }
    }
}

void tst_workbook::file_errors() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string missing = dir.filePath("PROP_DATA.xlsx").toStdString();
    // Proves that opening throws, so the try block below needs no QFAIL and can go straight to the
    // message.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, Workbook{missing});
    try {
        // The braces matter: with parentheses the statement would declare a variable named missing
        // instead of opening the file.
        Workbook{missing};
    } catch (const CatalogueError& e) {
        QCOMPARE(std::string(e.what()), missing + ": cannot open: No such file or directory");
    }
    try {
        // A folder can be opened on some systems and then fails on reading, so it has to be
        // refused as what it is.
        Workbook{dir.path().toStdString()};
        QFAIL("a folder opened as a workbook");
    } catch (const CatalogueError& e) {
        QVERIFY(std::string(e.what()).find("not a regular file") != std::string::npos);
    }
}

void tst_workbook::sheets_read_again() {
    // One open workbook serves any number of reads, also after being moved.
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.xlsx").toStdString();
    testwb::write_xlsx(path, {{"A", {1.0, std::string("x")}}, {"B", {2.0}}});
    Workbook book(path);
    // Kept from before the move, so that the same sheet can be compared after it.
    const QStringList a = describe(book.column_a("A"));
    QCOMPARE(describe(book.column_a("B")), QStringList({"n:2"}));
    // From here on the test uses moved alone; book has given up its contents.
    Workbook moved = std::move(book);
    QCOMPARE(describe(moved.column_a("A")), a);
    // Checks the first reading itself; two equal but wrong readings would pass the line above.
    QCOMPARE(a, QStringList({"n:1", "t:x"}));
}

// Sheets are parsed in pieces of whole rows; these layouts put the places where a piece
// could end (a row end tag) where it must not, and check that numbering carries on.
void tst_workbook::pieces_data() {
    // The table has no sheet column; each book holds a single sheet named S.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    const auto add = [](const char* name, const std::string& bytes, const QStringList& expected) {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << expected;
    };
    const std::string header = row(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>h</t></is></c>");
    const int n = 8000;  // some 200 KB of rows

    // The header states that it is row 1 and the rows after it carry no numbers, so a count that
    // started afresh in a piece would shift or overwrite values.
    add("rows and cells without references across pieces",
        one_sheet(header + counted_rows(2, n, false)), counted_values(n));
    // References in the middle jump ahead; the rows after them count on from there.
    QStringList jumped = counted_values(4000);
    // Rows 4000 to 4999 do not exist and make 1000 empty cells between the values 3999 and 5000.
    for (int k = 4000; k < 5000; ++k) {
        jumped << "-";
    }
    for (int k = 5000; k < 5000 + n; ++k) {
        jumped << "n:" + QString::number(k);
    }
    // The middle call gives the single row 5000 with its reference. Rows 5001 to 12999 follow
    // without one and depend on that number being carried over into later pieces.
    add("numbering continues after a reference in another piece",
        one_sheet(counted_rows(1, 4000, false) + counted_rows(5000, 5001, true) +
                  counted_rows(5001, 5000 + n, false)),
        jumped);
    // The end tags read </x:row> here, so a search for "</row>" alone would find no place to end a
    // piece.
    add("prefixed element names across pieces",
        testwb::raw_workbook(
            {{"S", std::string("<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"") + testwb::main_ns +
                       "\"><x:sheetData>" + counted_rows(1, n, false, "x:") +
                       "</x:sheetData></x:worksheet>"}}),
        counted_values(n));

    std::string indented = "\r\n  ";
    for (int k = 1; k < n; ++k) {
        // Even rows carry references and odd ones do not, so both ways of numbering alternate
        // through the pieces.
        indented += counted_rows(k, k + 1, k % 2 == 0) + "\r\n  ";
    }
    add("indented rows with CRLF line ends", one_sheet(indented), counted_values(n));

    const std::string tags = row_tags_text();
    QStringList cdata = counted_values(n);
    // Row 2, the first after the header, holds the long text in place of its number. Rows 3 and up
    // follow unchanged.
    cdata[0] = QString::fromStdString("t:" + tags);
    add("CDATA holding row end tags where a piece would end",
        one_sheet(header + "<row><c t=\"inlineStr\"><is><t><![CDATA[" + tags +
                  "]]></t></is></c></row>" + counted_rows(3, n, false)),
        cdata);
    // The comment comes after row 99, and row 100 must follow on from there: neither the row tags
    // in the comment nor its end may disturb the count.
    add("a comment holding row end tags where a piece would end",
        one_sheet(header + counted_rows(2, 100, false) + "<!-- " + tags + " -->" +
                  counted_rows(100, n, false)),
        counted_values(n));
    // Rows nested in another element are not rows of the sheet; their end tags are not
    // places where a piece may end.
    std::string nested;
    // Some 135 KB inside one row, more than a piece holds. The value 99 must not show up in the
    // result, and these rows must not advance the count: the row after the outer one is row 3.
    for (int k = 0; k < 5000; ++k) {
        nested += "<row><c><v>99</v></c></row>";
    }
    add("row end tags nested inside a row",
        one_sheet(header + "<row><c><v>2</v></c><extLst>" + nested + "</extLst></row>" +
                  counted_rows(3, n, false)),
        counted_values(n));
    // A text search for the start or the end of the rows would stop at the names in the comments;
    // the first comes before the real tag, the second after it.
    add("sheetData named in a comment before it and after it",
        testwb::raw_workbook(
            {{"S", std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + testwb::main_ns +
                       "\"><!-- <sheetData> --><sheetData>" + counted_rows(1, n, true) +
                       "</sheetData><!-- </sheetData> --></worksheet>"}}),
        counted_values(n));
    // Row 4000 points to item 1 of the shared strings, and the plain rows resume at 4001.
    add("shared strings and rows spread over pieces",
        one_sheet(header + counted_rows(2, n / 2, false) + "<row><c t=\"s\"><v>1</v></c></row>" +
                      counted_rows(n / 2 + 1, n, false),
                  {sst("<si><t>a</t></si><si><t>10 X 6</t></si>")}),
        [&] {
            QStringList out = counted_values(n);
            // Row n / 2 is at index n / 2 - 2, because the list begins with row 2.
            out[n / 2 - 2] = "t:10 X 6";
            return out;
        }());
}

void tst_workbook::pieces() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const Workbook book = Workbook::from_bytes(bytes.toStdString(), "pieces.xlsx");
    QCOMPARE(describe(book.column_a("S")), expected);
}

void tst_workbook::errors_across_pieces_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fragments");
    QTest::addColumn<QString>("absent");
    // The text in absent must not occur in the message; an empty one switches that check off.
    const auto add = [](const char* name, const std::string& bytes, const QStringList& fragments,
                        const char* absent = "") {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << fragments << QString(absent);
    };
    const int n = 8000;
    // Rows 1 to 7999, more than one piece, so what a test appends begins at row 8000.
    const std::string before = counted_rows(1, n, false);

    // The row has no reference, so the 8000 in the message comes from the count carried through
    // the earlier pieces.
    add("a row error in a later piece names its row",
        one_sheet(before + "<row><c><v>x</v></c></row>"),
        {"broken.xlsx: sheet \"S\": row 8000: number \"x\" is malformed"});
    // The end tag of sheetData meets a row that is still open. The parser's own words have to
    // appear in the message as they would for the whole sheet.
    add("an unclosed row in a later piece", one_sheet(before + "<row><c><v>1</v></c>"),
        {"sheet \"S\": xl/worksheets/sheet1.xml is not well-formed XML (Start-end tags mismatch"});
    // The surplus end tag looks like the end of a row, a place where a piece may end, but no row
    // is open there.
    add("a stray end tag in a later piece",
        one_sheet(before + "</row>" + counted_rows(n, n + 10, false)),
        {"sheet \"S\": xl/worksheets/sheet1.xml is not well-formed XML"});
    // XML allows a DOCTYPE before the root element alone. A piece parsed as a document of its own
    // must not let it through.
    add("a DOCTYPE among the rows",
        one_sheet(before + "<!DOCTYPE x>" + counted_rows(n, n + 10, false)),
        {"xl/worksheets/sheet1.xml is not well-formed XML (Error parsing document type"});
    // The parser takes a NUL byte for the end of its input; a piece that ended there would
    // hide the rest of the sheet (found by fuzzing).
    add("a NUL byte among the rows",
        one_sheet(before + std::string(1, '\0') + counted_rows(n, n + 10, false)),
        {"xl/worksheets/sheet1.xml is not well-formed XML"});
    // The parser overlooks text and "<" and one more byte at the very end of its input
    // (found by fuzzing).
    add("text and \"<>\" before the end of sheetData", one_sheet(before + "t<>"),
        {"xl/worksheets/sheet1.xml is not well-formed XML"});
    add("text and \"<x\" before the end of sheetData", one_sheet(before + "t<x"),
        {"xl/worksheets/sheet1.xml is not well-formed XML"});
    // The comment takes in the second run of rows and the closing tags. The sheet must not pass as
    // one that ends after the first run.
    add("an unterminated comment among the rows", one_sheet(before + "<!-- " + before),
        {"xl/worksheets/sheet1.xml is not well-formed XML"});
    // The rows are sound and the x element after them is not closed, so the part behind sheetData
    // has to be parsed too.
    add("malformed XML after the rows",
        testwb::raw_workbook({{"S", std::string("<worksheet><sheetData>") + before +
                                        "</sheetData><x></worksheet>"}}),
        {"xl/worksheets/sheet1.xml is not well-formed XML"});
    // Parsed whole, the XML is checked before any row is read; so it is in pieces too.
    add("malformed XML further down comes before a row error",
        one_sheet("<row><c><v>1</v></c></row><row><c><v>x</v></c></row>" + before +
                  "<row><c><v>1</v></c>"),
        {"xl/worksheets/sheet1.xml is not well-formed XML"}, "malformed");
    // The rows inside are good, so the name of the root element has to be checked even when the
    // sheet is read in pieces.
    add("a root that is not a worksheet",
        testwb::raw_workbook(
            {{"S", std::string("<chartsheet><sheetData>") + before + "</sheetData></chartsheet>"}}),
        {"xl/worksheets/sheet1.xml is not a worksheet"});
}

void tst_workbook::errors_across_pieces() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fragments);
    QFETCH(QString, absent);
    try {
        const Workbook book = Workbook::from_bytes(bytes.toStdString(), "broken.xlsx");
        book.column_a("S");
        QFAIL("no CatalogueError");
    } catch (const CatalogueError& e) {
        const QString message = QString::fromUtf8(e.what());
        for (const QString& f : fragments) {
            QVERIFY2(message.contains(f), qPrintable(message + " lacks " + f));
        }
        // Makes sure that the expected error did not come with, or in place of, the one it should
        // precede.
        if (!absent.isEmpty()) {
            QVERIFY2(!message.contains(absent), qPrintable(message + " has " + absent));
        }
    }
}

void tst_workbook::large_sheet_is_never_held_whole() {
    // 60,000 rows: parsed as one document their nodes take some 20 MB.
    const int n = 60000;
    const std::string rows = counted_rows(1, n, true);
    const Workbook book = Workbook::from_bytes(one_sheet(rows), "large.xlsx");
    // The result is dropped on purpose: the call clears what was measured so far, so that the next
    // one tells the peak of this read alone.
    quorrin::detail::take_xml_memory_peak();
    const std::vector<Cell> cells = book.column_a("S");
    const std::size_t in_pieces = quorrin::detail::take_xml_memory_peak();
    // Rows 2 to 59999 make 59998 cells, and the last one holds 59999.
    QCOMPARE(cells.size(), std::size_t(n - 2));
    QCOMPARE(cells.back().number, double(n - 1));
    // The bound of 4 MiB lies well below the 20 MB of the whole document and leaves room for
    // changes in the size of a piece.
    QVERIFY2(in_pieces < (4u << 20), qPrintable(QString::number(in_pieces)));

    // The measure tells the two apart: a CDATA section that holds row end tags where the
    // first piece would end sends the sheet to the parser of the whole document.
    const Workbook whole =
        Workbook::from_bytes(one_sheet("<row><c t=\"inlineStr\"><is><t><![CDATA[" +
                                       row_tags_text() + "]]></t></is></c></row>" + rows),
                             "whole.xlsx");
    quorrin::detail::take_xml_memory_peak();
    // The number of cells is the same as before: the CDATA row comes first and counts as row 1,
    // and the first of the counted rows names row 1 again, so both fall on the header.
    QCOMPARE(whole.column_a("S").size(), std::size_t(n - 2));
    const std::size_t at_once = quorrin::detail::take_xml_memory_peak();
    // Without this second figure the first bound could be met by a measure that records nothing.
    // The gap between 4 and 10 MiB keeps the two ways of parsing clearly apart.
    QVERIFY2(at_once > (10u << 20), qPrintable(QString::number(at_once)));
}

QTEST_APPLESS_MAIN(tst_workbook)
#include "tst_workbook.moc"
