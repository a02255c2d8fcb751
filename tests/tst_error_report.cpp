// Error reports: the trace of where an error arose, then its kind and message last.
#include <QTest>
#include <algorithm>
#include <stdexcept>

#include "core/error_report.h"
#include "core/errors.h"

namespace {

// Kept out of line so that it has a stack frame of its own; inlined into its caller, its name
// could vanish from the trace that the tests search.
[[gnu::noinline]] void open_missing_catalogue() {
    throw quorrin::CatalogueError("/nowhere/PROP_DATA.xlsx: cannot open the workbook");
}

// Formats inside the handler, while the caught exception is still alive. A callable that throws
// nothing yields an empty string, which fails the comparisons below.
template <typename F>
std::string report_of(F raise) {
    try {
        raise();
    } catch (const std::exception& error) {
        return quorrin::format_error_report(error);
    }
    return {};
}

}  // namespace

class TestErrorReport : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this after each test function, so a depth of 0 or 1 set by one test does not
    // reach the next.
    void cleanup() { quorrin::set_trace_depth(-1); }

    void own_error_carries_trace_to_the_raising_function() {
        const std::string report = report_of(open_missing_catalogue);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        QVERIFY2(report.rfind("Traceback (most recent call last):\n", 0) == 0, report.c_str());
        QVERIFY2(report.find("open_missing_catalogue") != std::string::npos, report.c_str());
        QVERIFY2(report.find("tst_error_report.cpp") != std::string::npos, report.c_str());
        // The error machinery itself is not a frame worth showing.
        QVERIFY2(report.find("Error::Error") == std::string::npos, report.c_str());
        const std::string last_line =
            "CatalogueError: /nowhere/PROP_DATA.xlsx: cannot open the workbook\n";
        // Requires text ahead of the last line, and keeps the unsigned subtraction below from
        // wrapping.
        QVERIFY(report.size() > last_line.size());
        QCOMPARE(report.substr(report.size() - last_line.size()), last_line);
    }

    void depth_zero_gives_kind_and_message_only() {
        quorrin::set_trace_depth(0);
        QCOMPARE(
            report_of(open_missing_catalogue),
            std::string("CatalogueError: /nowhere/PROP_DATA.xlsx: cannot open the workbook\n"));
    }

    void outermost_frames_are_dropped_beyond_the_depth() {
        quorrin::set_trace_depth(1);
        const std::string report = report_of(open_missing_catalogue);
        // One frame line between the header and the last line: the innermost one.
        QCOMPARE(std::count(report.begin(), report.end(), '\n'), 3);
        QVERIFY2(report.find("open_missing_catalogue") != std::string::npos, report.c_str());
    }

    void foreign_errors_are_named_by_their_type() {
        // The depth is back at -1 here, yet the whole report must be one line without a header.
        const std::string report = report_of([] { throw std::out_of_range("position 7"); });
        QCOMPARE(report, std::string("std::out_of_range: position 7\n"));
    }
};

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_error_report.moc"
