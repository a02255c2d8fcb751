// Error reports: the trace of where an error arose, then its kind and message last.
#include <QTest>
#include <algorithm>
#include <stdexcept>

#include "core/errors.h"
#include "error_report_no_lines.h"
#include "gui/state/error_report.h"

// Checks the text of error reports along two routes. Errors that are really thrown pass through
// report_of, which catches them and formats whatever trace they carry, so those tests look mostly
// for fragments. Hand-written frame lists go straight to format_error_report beside a ready-made
// error, so the whole text can be compared. The trace depth outlasts the test that sets it, and
// cleanup puts it back.
Q_DECLARE_METATYPE(std::vector<quorrin::TraceFrame>)

namespace {

using Frames = std::vector<quorrin::TraceFrame>;

const quorrin::CatalogueError missing_catalogue(
    "/nowhere/PROP_DATA.xlsx: cannot open the workbook");
const std::string missing_catalogue_line =
    "CatalogueError: /nowhere/PROP_DATA.xlsx: cannot open the workbook\n";

// Must not be inlined: the tests look for this function by name in the trace, so it needs a stack
// frame of its own.
[[gnu::noinline]] void open_missing_catalogue() {
    throw quorrin::CatalogueError("/nowhere/PROP_DATA.xlsx: cannot open the workbook");
}

template <typename F>
std::string report_of(F raise) {
    // Caught by reference to the base class, which keeps the dynamic type, so the report can still
    // say CatalogueError.
    try {
        raise();
    } catch (const std::exception& error) {
        return quorrin::format_error_report(error);
    }
    // Reached only when nothing was thrown; the empty text then fails the caller's checks.
    return {};
}

}  // namespace

class TestErrorReport : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this after each test function and each data row, so a depth of 0 or 1 never
    // leaks into the next one.
    void cleanup() { quorrin::set_trace_depth(-1); }

    void own_error_carries_trace_to_the_raising_function() {
        const std::string report = report_of(open_missing_catalogue);
        QVERIFY2(report.rfind("Traceback (most recent call last):\n", 0) == 0, report.c_str());
        QVERIFY2(report.find("open_missing_catalogue") != std::string::npos, report.c_str());
        QVERIFY2(report.find("tst_error_report.cpp") != std::string::npos, report.c_str());
        // The error machinery itself is not a frame worth showing.
        QVERIFY2(report.find("Error::Error") == std::string::npos, report.c_str());
        const std::string last_line =
            "CatalogueError: /nowhere/PROP_DATA.xlsx: cannot open the workbook\n";
        // Guards the subtraction below: with a shorter report the unsigned difference would wrap
        // round and substr would throw.
        QVERIFY(report.size() > last_line.size());
        QCOMPARE(report.substr(report.size() - last_line.size()), last_line);
    }

    void depth_zero_gives_kind_and_message_only() {
        quorrin::set_trace_depth(0);
        // The whole text is compared, so the "Traceback" header has to go together with the
        // frames.
        QCOMPARE(
            report_of(open_missing_catalogue),
            std::string("CatalogueError: /nowhere/PROP_DATA.xlsx: cannot open the workbook\n"));
    }

    void outermost_frames_are_dropped_beyond_the_depth() {
        // The single frame left is the raising function, so the error constructors above it on the
        // stack do not use up the depth.
        quorrin::set_trace_depth(1);
        const std::string report = report_of(open_missing_catalogue);
        // One frame line between the header and the last line: the innermost one.
        QCOMPARE(std::count(report.begin(), report.end(), '\n'), 3);
        QVERIFY2(report.find("open_missing_catalogue") != std::string::npos, report.c_str());
    }

    // Frames as a build resolves them, innermost first: with line tables (file and line), a
    // build without them (names only), or nothing resolvable at all.
    void frames_as_resolved_data() {
        QTest::addColumn<Frames>("frames");
        QTest::addColumn<std::string>("expected");
        const std::string header = "Traceback (most recent call last):\n";
        const std::string src = QUORRIN_SOURCE_DIR;
        QTest::newRow("file and line known")
            << Frames{{src + "src/core/errors.h", 30, "quorrin::Error::Error(std::string const&)"},
                      {src + "src/core/catalogue/workbook.cpp", 12, "quorrin::open_workbook()"},
                      {"/usr/lib/libQt6Core.so.6", 0, "QCoreApplication::exec()"},
                      {src + "src/main.cpp", 9, "main"}}
            << header + "  File \"" + src + "src/main.cpp\", line 9, in main\n" + "  File \"" +
                   src + "src/core/catalogue/workbook.cpp\", line 12, in " +
                   "quorrin::open_workbook()\n" + missing_catalogue_line;
        // Nine frames give four lines. The three error constructors, QWidget::show() and
        // __libc_start_main go; main stays without a quorrin prefix, the template stays despite
        // its leading return type, and " [clone .cold]" is cut off.
        QTest::newRow("names only, as without line tables")
            << Frames{{"", 0, "quorrin::Error::Error(std::string const&)"},
                      {"", 0, "quorrin::CatalogueError::Error(std::string const&)"},
                      {"", 0, "quorrin::ResourceError::ResourceError(std::string const&)"},
                      {"", 0, "quorrin::read_prop_tables(std::string const&)"},
                      {"", 0, "quorrin::App::get_PropData() [clone .cold]"},
                      {"", 0, "QWidget::show()"},
                      {"", 0, "void quorrin::each<int>(int)"},
                      {"", 0, "main"},
                      {"", 0, "__libc_start_main"}}
            << header + "  in main\n  in void quorrin::each<int>(int)\n" +
                   "  in quorrin::App::get_PropData()\n" +
                   "  in quorrin::read_prop_tables(std::string const&)\n" + missing_catalogue_line;
        // With every frame filtered out the header goes too, as it does for an empty list.
        QTest::newRow("nothing of our own")
            << Frames{{"", 0, "QWidget::show()"}, {"", 0, "__libc_start_main"}, {"", 0, ""}}
            << missing_catalogue_line;
        QTest::newRow("no frame at all") << Frames{} << missing_catalogue_line;
    }
    void frames_as_resolved() {
        QFETCH(Frames, frames);
        QFETCH(std::string, expected);
        QCOMPARE(quorrin::format_error_report(missing_catalogue, frames), expected);
    }

    // A function compiled without line tables, as in a release build, still shows up by
    // its name under the header.
    void function_without_line_tables_is_named() {
        const std::string report = report_of(quorrin::test_support::raise_without_line_tables);
        QVERIFY2(report.rfind("Traceback (most recent call last):\n", 0) == 0, report.c_str());
        QVERIFY2(report.find("  in quorrin::test_support::raise_without_line_tables()") !=
                     std::string::npos,
                 report.c_str());
    }

    void foreign_errors_are_named_by_their_type() {
        // A standard exception has no trace, so there is no header, and its name keeps the std::
        // that quorrin's own kinds go without.
        const std::string report = report_of([] { throw std::out_of_range("position 7"); });
        QCOMPARE(report, std::string("std::out_of_range: position 7\n"));
    }
};

// Needs no display: this macro creates a QCoreApplication only.
QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_error_report.moc"
