// The catalogue check: the window's own verdict, every problem once, and the summary.

// g++ 12 reports std::string members of std::variant values in initializer lists as maybe
// uninitialized (a known false positive of its flow analysis at -O2).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

#include "check_books.h"
#include "core/catalogue/checks/checks.h"
#include "core/catalogue/checks/measured_values.h"
#include "core/catalogue/layout.h"
#include "core/catalogue/prop_tables.h"
#include "core/errors.h"
#include "gui/state/startup_design.h"
#include "workbook_builders.h"

using checkbooks::Catalogue;
using checkbooks::sound_catalogue;
using quorrin::CheckReport;
using quorrin::Finding;
namespace kind = quorrin::finding_kind;

// Checks the catalogue check against the window's own start-up verdict and against books with
// known faults. Most tests start from a sound catalogue in memory, spoil a cell, column or sheet,
// write the result to a temporary workbook and compare the report with the expected refusal,
// findings and summary. Refused books serve two tests, one for the whole check and one for the
// layout rules shared with the reader. Books that open with a fault must give one finding at a
// known place. The last test passes tables straight to the point check.
Q_DECLARE_METATYPE(Catalogue)

namespace {

// Flattens each finding to "kind sheet row", so a test can look one up as text and print the list
// on failure. Row 0 stands for a finding not tied to a row, and an empty sheet name leaves two
// spaces, as in "window-refuses  0".
QStringList kinds_of(const CheckReport& report) {
    QStringList out;
    for (const Finding& f : report.findings) {
        out << QString::fromStdString(f.kind) + " " + QString::fromStdString(f.sheet) + " " +
                   QString::number(f.row);
    }
    return out;
}

}  // namespace

class tst_checks : public QObject {
    Q_OBJECT

  private slots:
    // QtTest runs this before the other slots. A failure here skips them, which matters because
    // the books are written into this directory.
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void sound_book_and_summary();
    void shipped_catalogue_passes();
    void reader_fixtures_data();
    void reader_fixtures();
    void refused_books_data();
    void refused_books();
    // QtTest pairs a data method with its test by name, so this forwards to the shared rows. The
    // books are written again under new numbers for the second test.
    void layout_listing_agrees_with_the_reader_data() { refused_books_data(); }
    void layout_listing_agrees_with_the_reader();
    void every_fault_of_a_refused_book();
    void one_finding_each_data();
    void one_finding_each();
    void infinite_points_are_corrupt();

  private:
    QTemporaryDir dir_;
    // Shared by both write methods and never reset, so a book gets a fresh file name. Data rows
    // hold paths and are read after the whole data method has run, so reusing a name would swap
    // the book under an earlier row.
    int written_ = 0;

    std::string write(const std::vector<testwb::Sheet>& sheets) {
        const std::string path =
            dir_.filePath(QString("book%1.xlsx").arg(written_++)).toStdString();
        testwb::write_xlsx(path, sheets);
        return path;
    }
    std::string write_bytes(const std::string& bytes) {
        const std::string path = dir_.filePath(QString("raw%1.xlsx").arg(written_++)).toStdString();
        testwb::write_file(path, bytes);
        return path;
    }
};

void tst_checks::sound_book_and_summary() {
    const CheckReport report = quorrin::check_catalogue(write(sound_catalogue().sheets()),
                                                        quorrin::startup_design_point());
    QVERIFY(report.window_opens());
    QVERIFY2(report.findings.empty(), qPrintable(kinds_of(report).join("; ")));
    // The argument true also counts warnings against the book; with false, errors alone make it
    // fail.
    QVERIFY(report.passed(true));
    const quorrin::CatalogueSummary& s = report.summary;
    QCOMPARE(s.propellers, std::size_t{2});
    QCOMPARE(s.points, std::size_t{8});
    // The ranges may be unset, and QVERIFY leaves the test on failure, so the dereferences below
    // are reached just when all four are present.
    QVERIFY(s.diameter && s.pitch && s.rpm && s.airspeed);
    QCOMPARE(s.diameter->min, 10.0);
    QCOMPARE(s.diameter->max, 12.0);
    QCOMPARE(s.pitch->min, 6.0);
    QCOMPARE(s.pitch->max, 8.0);
    QCOMPARE(s.rpm->min, 5000.0);
    QCOMPARE(s.rpm->max, 6000.0);
    QCOMPARE(s.airspeed->min, 10.0);
    QCOMPARE(s.airspeed->max, 20.0);
}

void tst_checks::shipped_catalogue_passes() {
    const std::string path = std::string(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx";
    const CheckReport report = quorrin::check_catalogue(path, quorrin::startup_design_point());
    QVERIFY(report.window_opens());
    QVERIFY2(report.findings.empty(), qPrintable(kinds_of(report).join("; ")));
    const quorrin::PropTables tables = quorrin::read_prop_tables(path, {});
    // The counts are taken from the reader and not written here as numbers, so the catalogue can
    // grow without a change to this test. The diameter limits below are fixed.
    QCOMPARE(report.summary.propellers, tables.DIAMETER.size());
    QCOMPARE(report.summary.points, tables.V.size());
    QVERIFY(report.summary.diameter);
    QCOMPARE(report.summary.diameter->min, 5.0);
    QCOMPARE(report.summary.diameter->max, 20.0);
}

// The workbooks of the reader's own tests, from several writers: the check's verdict is the
// window's, whichever it is.
void tst_checks::reader_fixtures_data() {
    QTest::addColumn<QString>("path");
    const QDir data(QUORRIN_TEST_DATA_DIR);
    const QStringList books = data.entryList({"*.xlsx"}, QDir::Files);
    // Without this, a wrong or empty directory would give no books to compare.
    QVERIFY(!books.isEmpty());
    for (const QString& name : books) {
        QTest::newRow(qPrintable(name)) << data.filePath(name);
    }
}

void tst_checks::reader_fixtures() {
    QFETCH(QString, path);
    const CheckReport report =
        quorrin::check_catalogue(path.toStdString(), quorrin::startup_design_point());
    // Both strings are empty when the window opens, so one comparison covers accepted and refused
    // books.
    QCOMPARE(report.refusal, checkbooks::window_start_message(path.toStdString()));
    // A report must not pass, even with warnings ignored, while the window refuses the book.
    QCOMPARE(report.passed(false) && !report.window_opens(), false);
}

// Books the window refuses: the check's verdict carries the window's own message, and the
// lenient reading lists the fault again where it can be pinned to a cell.
void tst_checks::refused_books_data() {
    using S = std::string;
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("named");   // what the window's message names
    QTest::addColumn<QString>("listed");  // a finding besides the refusal, or empty for none
    const auto add = [&](const char* name, const std::string& path, const QString& named,
                         const QString& listed) {
        QTest::newRow(name) << QString::fromStdString(path) << named << listed;
    };
    // The file is deliberately not written. With no cells to read, the refusal is the sole
    // finding, hence the empty last argument here and in the next row.
    add("missing workbook", dir_.filePath("absent.xlsx").toStdString(), "absent.xlsx", "");
    add("not a workbook", write_bytes("DIAMETER,PITCH\n10,6\n"), "xlsx", "");
    // The sheet named in the call is left out of the book. The finding has row 0 because the whole
    // sheet is at fault.
    for (const char* sheet : {"DIAMETER", "PITCH", "V", "STARTNUM", "EFF"}) {
        add(qPrintable(QString("missing sheet ") + sheet), write(sound_catalogue().sheets({sheet})),
            sheet, QString("missing-sheet %1 0").arg(sheet));
    }
    for (const char* sheet : {"V", "RPM", "HP", "EFF"}) {
        Catalogue c = sound_catalogue();
        Catalogue* p = &c;
        // Picks the column to spoil by sheet name. Index 2 lands in sheet row 4, since row 1 is
        // the header and the values start in row 2; the same offset of 2 holds for the expected
        // rows in the other cases.
        checkbooks::Column* column = sheet == S("V")     ? &p->V
                                     : sheet == S("RPM") ? &p->RPM
                                     : sheet == S("HP")  ? &p->HP
                                                         : &p->EFF;
        (*column)[2] = S("n/a");
        add(qPrintable(QString("text in ") + sheet), write(c.sheets()),
            QString("sheet \"%1\", row 4").arg(sheet), QString("corrupt-point %1 4").arg(sheet));
    }
    // The catalogue is built afresh before each case, so faults do not add up from one book to the
    // next.
    Catalogue c = sound_catalogue();
    c.STARTNUM[1] = S("five");
    add("text in STARTNUM", write(c.sheets()), "sheet \"STARTNUM\", row 3",
        "bad-row-number STARTNUM 3");
    c = sound_catalogue();
    // Point rows are numbered from 1, so 0 is a number but not a valid row.
    c.STARTNUM[0] = 0.0;
    add("STARTNUM 0", write(c.sheets()), "sheet \"STARTNUM\", row 2", "bad-row-number STARTNUM 2");
    c = sound_catalogue();
    // The window's message is checked just for the sheet name here, while the listing must give
    // the row.
    c.ENDNUM[1] = 7.5;
    add("fractional ENDNUM", write(c.sheets()), "ENDNUM", "bad-row-number ENDNUM 3");
    c = sound_catalogue();
    c.STARTNUM[0] = std::monostate{};
    add("empty STARTNUM cell", write(c.sheets()), "STARTNUM", "bad-row-number STARTNUM 2");
    c = sound_catalogue();
    // The two readings place this fault differently: the window names row 3, where the pitch is
    // missing, while the listing reports the unequal length for the sheet as a whole, with row 0.
    c.PITCH.pop_back();
    add("PITCH shorter", write(c.sheets()), "sheet \"PITCH\", row 3",
        "propeller-rows-unequal PITCH 0");
    c = sound_catalogue();
    c.ENDNUM.push_back(9.0);
    add("ENDNUM longer", write(c.sheets()), "\"ENDNUM\"", "propeller-rows-unequal ENDNUM 0");
    c = sound_catalogue();
    // A pitch is expected as text, even when it is a plain number, whereas a diameter is expected
    // as a number.
    c.PITCH[1] = 8.0;
    add("pitch stored as a number", write(c.sheets()), "sheet \"PITCH\", row 3",
        "bad-name-cell PITCH 3");
    // Named as what it is: the cell holds a boolean, not a number.
    c = sound_catalogue();
    c.PITCH[1] = true;
    add("pitch stored as a boolean", write(c.sheets()),
        "sheet \"PITCH\", row 3: a boolean where a text is expected", "bad-name-cell PITCH 3");
    c = sound_catalogue();
    c.DIAMETER[0] = testwb::Blank{};
    add("empty diameter cell", write(c.sheets()), "sheet \"DIAMETER\", row 2",
        "bad-name-cell DIAMETER 2");
    c = sound_catalogue();
    // All four propeller columns are emptied together, so their lengths still agree and the fault
    // is the lack of propellers, not unequal columns.
    c.DIAMETER.clear();
    c.PITCH.clear();
    c.STARTNUM.clear();
    c.ENDNUM.clear();
    add("no propellers", write(c.sheets()), "no propellers", "no-propellers DIAMETER 0");
    // A sheet part that is not well-formed XML.
    std::vector<testwb::RawSheet> raw = checkbooks::raw_sheets(sound_catalogue().sheets());
    // The row element is never closed. The other sheets stay readable, so the fault can be pinned
    // to HP.
    raw[6].xml = testwb::sheet_xml("<row r=\"2\"><c r=\"A2\"><v>0.1</v></c>");
    add("HP sheet not well-formed", write_bytes(testwb::raw_workbook(raw)), "HP",
        "unreadable-sheet HP 0");
}

void tst_checks::refused_books() {
    QFETCH(QString, path);
    QFETCH(QString, named);
    QFETCH(QString, listed);
    const std::string window = checkbooks::window_start_message(path.toStdString());
    // Proves first that the window does refuse the book; otherwise two empty messages would
    // compare equal below.
    QVERIFY2(!window.empty(), "the window starts with this book");
    QVERIFY2(QString::fromStdString(window).contains(named), window.c_str());

    const CheckReport report =
        quorrin::check_catalogue(path.toStdString(), quorrin::startup_design_point());
    QCOMPARE(report.refusal, window);
    QVERIFY(!report.passed(false));
    QVERIFY(!report.findings.empty());
    // The refusal comes first in the list, whatever else the lenient reading finds. Its message
    // may have text before the window's words but must end with them.
    QCOMPARE(report.findings.front().kind, std::string(kind::refused));
    QVERIFY(QString::fromStdString(report.findings.front().message)
                .endsWith(QString::fromStdString(window)));
    const QStringList found = kinds_of(report);
    // Where no cell or sheet can be blamed, the refusal must stand alone. In the other rows
    // further findings are tolerated, as long as the expected one is among them.
    if (listed.isEmpty()) {
        QCOMPARE(found.size(), 1);
    } else {
        QVERIFY2(found.contains(listed), qPrintable(found.join("; ")));
    }
}

// The reader and the check run the same layout rules: where the reader (and the names)
// refuse a book, the first finding of the listing reading is that refusal; where they
// accept it, the listing finds only row numbers, which the calculation refuses later.
void tst_checks::layout_listing_agrees_with_the_reader() {
    QFETCH(QString, path);
    // A pointer because the workbook is opened inside the try block but read twice after it, first
    // strictly and then with the listing.
    std::unique_ptr<quorrin::Workbook> book;
    try {
        book = std::make_unique<quorrin::Workbook>(path.toStdString());
    } catch (const quorrin::CatalogueError&) {
        // Covers the rows for an absent file and for plain text, which fail before there is a
        // sheet to read.
        QSKIP("not a workbook: no layout to check");
    }
    std::string refusal;
    // The names are built as well as the tables, since a cell unfit for a propeller name counts as
    // a layout refusal too. An empty refusal afterwards means both steps accepted the book.
    try {
        (void)quorrin::prop_names(quorrin::read_prop_tables(*book, {}));
    } catch (const quorrin::CatalogueError& e) {
        refusal = e.what();
    }
    std::vector<quorrin::LayoutFinding> listed;
    (void)quorrin::read_prop_tables(*book, {}, quorrin::LayoutCheck::listing_into(listed));
    // Each of these books has a fault, so an empty listing would mean that one was missed. It also
    // makes front() below valid.
    QVERIFY(!listed.empty());
    if (refusal.empty()) {
        for (const quorrin::LayoutFinding& f : listed) {
            QCOMPARE(std::string(f.kind), std::string(quorrin::finding_kind::row_number));
        }
        return;
    }
    // A sheet the workbook cannot read is listed with the workbook's own message, which
    // names the file already.
    const std::string source = book->display_name() + ": ";
    const std::string& first = listed.front().message;
    // rfind with position 0 tests whether the message starts with the source, so the prefix is
    // added just when it is absent. With the source "book3.xlsx: ", a message starting "sheet"
    // gains the prefix, and one already starting "book3.xlsx: " is left alone.
    QCOMPARE(first.rfind(source, 0) == 0 ? first : source + first, refusal);
}

// The window stops at its first fault; the check goes on to the others.
void tst_checks::every_fault_of_a_refused_book() {
    using S = std::string;
    Catalogue c = sound_catalogue();
    c.V[2] = S("fast");
    c.HP[5] = S("x");
    c.EFF[6] = 1.5;
    // Leaves out ENDNUM on top of the three bad values, which sit at indices 2, 5 and 6 and so in
    // rows 4, 7 and 8.
    const std::string path = write(c.sheets({"ENDNUM"}));
    const CheckReport report = quorrin::check_catalogue(path, quorrin::startup_design_point());
    QCOMPARE(report.refusal, checkbooks::window_start_message(path));
    const QStringList found = kinds_of(report);
    for (const char* expected : {"window-refuses  0", "missing-sheet ENDNUM 0", "corrupt-point V 4",
                                 "corrupt-point HP 7", "efficiency-range EFF 8"}) {
        QVERIFY2(found.contains(expected), qPrintable(found.join("; ")));
    }
    // Neither the missing sheet nor the bad values reduce the counts: the summary still gives both
    // propellers and all eight points.
    QCOMPARE(report.summary.propellers, std::size_t{2});
    QCOMPARE(report.summary.points, std::size_t{8});
}

// One fault of each kind in a book the window opens: listed once, in the right place.
void tst_checks::one_finding_each_data() {
    using S = std::string;
    // A custom type can be a test column because Catalogue is declared as a metatype at the top of
    // the file.
    QTest::addColumn<Catalogue>("book");
    QTest::addColumn<QString>("kind");  // empty: no finding at all
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("row");
    // Counted from 1. It is 0 for faults of a single point, which are reported by sheet and row
    // without a propeller.
    QTest::addColumn<int>("propeller");
    const auto add = [](const char* name, const Catalogue& c, const char* k, const char* sheet,
                        int row, int propeller) {
        QTest::newRow(name) << c << QString(k) << QString(sheet) << row << propeller;
    };
    Catalogue c = sound_catalogue();
    c.EFF[2] = 1.2;
    add("efficiency above 1", c, kind::efficiency_range, "EFF", 4, 0);
    c = sound_catalogue();
    c.EFF[0] = -0.1;
    add("efficiency below 0", c, kind::efficiency_range, "EFF", 2, 0);
    c = sound_catalogue();
    c.HP[5] = 0.0;
    add("power zero", c, kind::power, "HP", 7, 0);
    c = sound_catalogue();
    c.RPM[0] = -5000.0;
    add("RPM negative", c, kind::rpm, "RPM", 2, 0);
    c = sound_catalogue();
    c.V[4] = -10.0;
    add("airspeed negative", c, kind::airspeed, "V", 6, 0);
    c = sound_catalogue();
    // Zero airspeed has a finding kind of its own, apart from the negative airspeed above.
    c.V[0] = 0.0;
    add("static row", c, kind::static_row, "V", 2, 0);
    c = sound_catalogue();
    c.ENDNUM[1] = 4.0;
    add("ENDNUM below STARTNUM", c, kind::end_before_start, "ENDNUM", 3, 2);
    c = sound_catalogue();
    // The book has eight points numbered from 1, so 9 is one past the last.
    c.ENDNUM[1] = 9.0;
    add("block past the point rows", c, kind::block_past_rows, "ENDNUM", 3, 2);
    c = sound_catalogue();
    c.STARTNUM[1] = 1.0;
    // The end moves with the start: a block from 1 to the old end would span the points of both
    // propellers, not just share those of the first.
    c.ENDNUM[1] = 4.0;
    add("blocks overlap", c, kind::blocks_overlap, "STARTNUM", 3, 2);
    c = sound_catalogue();
    // Diameter and pitch together make the name, so both are set to those of the first propeller.
    // The finding falls on the second of the pair.
    c.DIAMETER[1] = 10.0;
    c.PITCH[1] = S("6");
    add("repeated name", c, kind::repeated_name, "PITCH", 3, 2);
    c = sound_catalogue();
    // The lowest airspeed in the sound book is 10, so 5 at the second point is a fall. The finding
    // names the point where the order breaks, in row 3.
    c.V[1] = 5.0;
    add("airspeed falls within a nominal speed", c, kind::block_order, "V", 3, 1);
    c = sound_catalogue();
    // Two points drop to 4000, yet one finding is expected, at the first of them in row 8.
    c.RPM[6] = c.RPM[7] = 4000.0;
    add("nominal speed falls", c, kind::block_order, "RPM", 8, 2);
    c = sound_catalogue();
    // The first four speeds lie between 5000 and 5120, a spread of 2.4 %, so they count as one
    // nominal speed. The airspeed starting afresh at the third point is then a fall within that
    // speed, reported in row 4.
    c.RPM = {5000.0, 5100.0, 5050.0, 5120.0, 5000.0, 5000.0, 6000.0, 6000.0};
    add("runs within 2.5 % are one nominal speed", c, kind::block_order, "V", 4, 1);
    c = sound_catalogue();
    // 5200 is 4 % above 5000 and begins a new nominal speed, so the airspeed may start afresh at
    // the third point.
    c.RPM = {5000.0, 5000.0, 5200.0, 5200.0, 5000.0, 5000.0, 6000.0, 6000.0};
    add("runs 4 % apart are two nominal speeds", c, "", "", 0, 0);
    c = sound_catalogue();
    c.RPM[1] = 5100.0;
    add("a run's RPM varying within 2.5 %", c, "", "", 0, 0);
    // Values beyond any measurement (those `import csv` refuses), in the book's units.
    c = sound_catalogue();
    c.V[3] = 2237.0;  // 1000.02 m/s
    add("airspeed beyond any measurement", c, quorrin::finding_kind::beyond_measurement, "V", 5, 0);
    c = sound_catalogue();
    // 2236 mph is about 999.6 m/s, so these two cases hold the bound between neighbouring whole
    // numbers of mph.
    c.V[3] = 2236.0;
    add("airspeed within the bound", c, "", "", 0, 0);
    c = sound_catalogue();
    // Still a finite double, so a test for infinity alone would pass it, though converting it to
    // watts by 745.7 would overflow.
    c.HP[3] = 1.7e308;
    add("power beyond any measurement", c, quorrin::finding_kind::beyond_measurement, "HP", 5, 0);
    c = sound_catalogue();
    // An empty point cell does not stop the window from opening, unlike text in the same sheet,
    // but the check still reports it as an error.
    c.EFF[3] = std::monostate{};
    add("empty point cell", c, kind::corrupt_point, "EFF", 5, 0);
    c = sound_catalogue();
    c.RPM[3] = testwb::Blank{};
    add("blank point cell", c, kind::corrupt_point, "RPM", 5, 0);
    c = sound_catalogue();
    // The missing eighth value would have been in row 9, so the finding names a row that the HP
    // sheet does not have.
    c.HP.pop_back();
    add("point sheet one row short", c, kind::corrupt_point, "HP", 9, 0);
    c = sound_catalogue();
    c.DIAMETER[0] = 0.5;
    // The pitch shrinks too, because the old 6 would be 12 times the diameter and add a second
    // finding.
    c.PITCH[0] = S("0.4");
    add("diameter below 1 in", c, kind::doubtful_size, "DIAMETER", 2, 1);
    c = sound_catalogue();
    c.DIAMETER[1] = 120.0;
    add("diameter above 100 in", c, kind::doubtful_size, "DIAMETER", 3, 2);
    c = sound_catalogue();
    // The number is taken from the front of the text: 31 exceeds 3 * 10, the limit for this
    // diameter.
    c.PITCH[0] = S("31 apc");
    add("pitch above 3 times the diameter", c, kind::doubtful_size, "PITCH", 2, 1);
    c = sound_catalogue();
    // Exactly 3 times the diameter of 10 is still accepted.
    c.PITCH[0] = S("30");
    add("pitch 3 times the diameter", c, "", "", 0, 0);
    c = sound_catalogue();
    // Read as inches, 45 would be above the limit of 30, so an angle must be recognised and kept
    // out of the size test.
    c.PITCH[0] = S("45deg");
    add("pitch as a blade angle", c, "", "", 0, 0);
}

void tst_checks::one_finding_each() {
    QFETCH(Catalogue, book);
    QFETCH(QString, kind);
    QFETCH(QString, sheet);
    QFETCH(int, row);
    QFETCH(int, propeller);
    const std::string path = write(book.sheets());
    // Confirms that the book opens, so the finding comes from the check's own rules and not from a
    // refusal.
    QCOMPARE(checkbooks::window_start_message(path), std::string());

    const CheckReport report = quorrin::check_catalogue(path, quorrin::startup_design_point());
    QVERIFY(report.window_opens());
    if (kind.isEmpty()) {
        QVERIFY2(report.findings.empty(), qPrintable(kinds_of(report).join("; ")));
        return;
    }
    // An exact count, so a fault reported twice or setting off a second finding fails the test.
    QCOMPARE(report.findings.size(), std::size_t{1});
    const Finding& f = report.findings.front();
    QCOMPARE(QString::fromStdString(f.kind), kind);
    QCOMPARE(QString::fromStdString(f.sheet), sheet);
    QCOMPARE(f.row, static_cast<std::size_t>(row));
    QCOMPARE(f.propeller, static_cast<std::size_t>(propeller));
    QVERIFY2(QString::fromStdString(f.message).startsWith(
                 QString("sheet \"%1\", row %2: ").arg(sheet).arg(row)),
             f.message.c_str());
    // Unusable point values are errors and fail the check in both modes. The other kinds are
    // warnings, which fail it just in the strict mode, passed(true).
    const bool corrupt =
        kind == kind::corrupt_point || kind == quorrin::finding_kind::beyond_measurement;
    QCOMPARE(f.severity, corrupt ? Finding::Severity::Error : Finding::Severity::Warning);
    QCOMPARE(report.passed(false), !corrupt);
    QVERIFY(!report.passed(true));
}

// No writer stores an infinite number; the check still refuses one in the tables.
void tst_checks::infinite_points_are_corrupt() {
    quorrin::PropTables t;
    const double inf = std::numeric_limits<double>::infinity();
    // The second value of a column belongs to sheet row 3, below the header and the first point.
    t.V.values = {10, inf};
    t.RPM.values = {5000, 5000};
    t.HP.values = {0.1, -inf};
    t.EFF.values = {0.5, 0.6};
    std::vector<Finding> findings;
    // The propeller columns stay empty, since this check works on the four point columns.
    quorrin::check_points(t, findings);
    // One finding for each bad cell, not for each row: V and HP are both infinite at the same
    // point, once with each sign.
    QCOMPARE(findings.size(), std::size_t{2});
    for (const Finding& f : findings) {
        QCOMPARE(f.kind, std::string(kind::corrupt_point));
        QCOMPARE(f.row, std::size_t{3});
        QVERIFY(f.message.find("not finite") != std::string::npos);
    }
}

// Runs the tests with a core application and no display.
QTEST_GUILESS_MAIN(tst_checks)
#include "tst_checks.moc"
