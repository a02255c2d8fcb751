// quorrin-catalogue check and install, run as the program itself in a private tree.

// g++ 12 reports std::string members of std::variant values in initializer lists as maybe
// uninitialized (a known false positive of its flow analysis at -O2).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "check_books.h"
#include "core/catalogue/checks/checks.h"
#include "gui/state/startup_design.h"
#include "test_support.h"
#include "tool_run.h"
#include "workbook_builders.h"

using checkbooks::Catalogue;
using quorrin::CheckReport;
using quorrin::Finding;

using testsupport::bytes_of;
using testsupport::tree;

// Runs the catalogue tool as a separate process against books built on the spot, and judges it by
// exit status, both output streams and the files it leaves behind. Setup copies the program and
// the shipped book into a temporary tree, and most tests then work on that one shared
// installation. A test that replaces the installed book therefore has to keep the shipped bytes in
// memory and write them back before the next one starts. The data functions write their books and
// expected results first, and Qt Test pairs each with the test of the same name by its _data
// suffix.
class tst_catalogue_tool : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void check_reports_data();
    void check_reports();
    void check_without_book_reads_the_installed_one();
    void export_warns_of_values_beyond_any_measurement();
    void usage_errors_data();
    void usage_errors();
    void messages_data();
    void messages();
    void help_fits_80_columns_data();
    void help_fits_80_columns();
    void install_refuses_failing_books_data();
    void install_refuses_failing_books();
    void install_replaces_and_keeps_the_previous();
    void install_needs_the_resource_directory();
    void install_through_a_link_data();
    void install_through_a_link();

  private:
    // Holds every book, tree and output folder of the run; Qt deletes it with its contents when
    // the test object is destroyed.
    QTemporaryDir dir_;
    // Empty until initTestCase sets it, so the paths built from it mean nothing before then.
    QString prefix_;
    // Counts the books written so far. It only grows, so no two books share a file name.
    int written_ = 0;

    QString tool() const { return prefix_ + "/bin/quorrin-catalogue"; }
    // The book that check reads when it is given none, and the one that install replaces in the
    // shared tree.
    QString installed() const { return prefix_ + "/share/quorrin/PROP_DATA.xlsx"; }

    // Saves the catalogue under a fresh name, book0.xlsx, then book1.xlsx and so on, and returns
    // the full path. The fresh names matter because a data function writes the books of all its
    // rows before the first row runs; one fixed name would leave every row with the last book.
    QString write(const Catalogue& c) {
        const QString path = dir_.filePath(QString("book%1.xlsx").arg(written_++));
        testwb::write_xlsx(path.toStdString(), c.sheets());
        return path;
    }

    // Runs the copy in the shared tree. Tests that need another tree call run_program themselves
    // with the path of their own copy.
    ToolRun run(const QStringList& arguments) const {
        return run_program(tool(), arguments, QProcessEnvironment::systemEnvironment(), 60000,
                           dir_.path());
    }
};

// The tool is copied, not linked: it finds its resource directory from its resolved path.
void tst_catalogue_tool::initTestCase() {
    // When a check fails here Qt Test skips the other tests, so none of them runs against a
    // half-built tree.
    QVERIFY(dir_.isValid());
    prefix_ = dir_.filePath("prefix");
    // The comparison ties the path that the helper reports to the one tool() builds; the two are
    // worked out separately and have to agree for run() to start the copy.
    QCOMPARE(program_in_tree(QUORRIN_CATALOGUE_EXE, prefix_,
                             QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx"),
             tool());
}

// Text and JSON carry the in-process check's findings; the exit status follows errors, and
// warnings too with --strict.
void tst_catalogue_tool::check_reports_data() {
    using S = std::string;
    QTest::addColumn<QString>("book");
    QTest::addColumn<int>("status");
    // The status expected with --strict. It differs from the plain one just where a book has
    // warnings but no errors.
    QTest::addColumn<int>("strict_status");
    QTest::newRow("sound") << write(checkbooks::sound_catalogue()) << 0 << 0;
    Catalogue c = checkbooks::sound_catalogue();
    // An efficiency of 1.4 and, on the next line, an airspeed of 0 are each worth a warning:
    // status 0 as it stands, 1 with --strict.
    c.EFF[1] = 1.4;
    c.V[4] = 0.0;
    QTest::newRow("two warnings") << write(c) << 0 << 1;
    // The catalogue is not reset here, so this book has an empty power cell on top of the two
    // warnings. That error alone turns the plain status from 0 to 1.
    c.HP[2] = std::monostate{};
    QTest::newRow("a corrupt point") << write(c) << 1 << 1;
    // Text in a number column, added to the earlier defects, makes the book one that the window
    // refuses.
    c.RPM[3] = S("fast");
    QTest::newRow("refused") << write(c) << 1 << 1;
    // Starts again from a sound catalogue, so that the oversized airspeed is the only defect of
    // the last book.
    c = checkbooks::sound_catalogue();
    // Still a finite double, just under the largest of about 1.8e308, so the book is faulted for
    // the size of the value and not for a cell that cannot be read.
    c.V[3] = 1.7e308;
    QTest::newRow("a value beyond any measurement") << write(c) << 1 << 1;
}

void tst_catalogue_tool::check_reports() {
    QFETCH(QString, book);
    QFETCH(int, status);
    QFETCH(int, strict_status);
    // The expected report comes from the library called in this process, not from texts written
    // out here. A reworded finding passes as long as the tool prints what the library returns.
    const CheckReport expected =
        quorrin::check_catalogue(book.toStdString(), quorrin::startup_design_point());

    // With --json, standard error has to stay empty even when the check fails; the findings belong
    // in the document alone.
    const ToolRun json = run({"check", book, "--json"});
    QCOMPARE(json.status, status);
    QVERIFY2(json.err.isEmpty(), qPrintable(json.err));
    // Throws on malformed JSON, as at() does for a missing key, so a changed document layout fails
    // the test instead of being passed over.
    const nlohmann::json doc = nlohmann::json::parse(json.out.toStdString());
    QCOMPARE(doc.at("book").get<std::string>(), book.toStdString());
    QCOMPARE(doc.at("window_opens").get<bool>(), expected.window_opens());
    // The refusal key is present in either case: null when the window opens the book, the reason
    // when it does not.
    QCOMPARE(doc.at("refusal").is_null(), expected.window_opens());
    if (!expected.window_opens()) {
        QCOMPARE(doc.at("refusal").get<std::string>(), expected.refusal);
    }
    // The passed flag follows the exit status without --strict, so the book with two warnings has
    // passed true although its strict status is 1.
    QCOMPARE(doc.at("passed").get<bool>(), status == 0);
    QCOMPARE(doc.at("summary").at("propellers").get<std::size_t>(), expected.summary.propellers);
    QCOMPARE(doc.at("summary").at("points").get<std::size_t>(), expected.summary.points);
    const nlohmann::json& findings = doc.at("findings");
    // Comparing the sizes first keeps the index into the expected findings within range in the
    // loop below, which also demands the same order.
    QCOMPARE(findings.size(), expected.findings.size());
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = expected.findings[i];
        const nlohmann::json& j = findings[i];
        QCOMPARE(j.at("kind").get<std::string>(), f.kind);
        QCOMPARE(j.at("severity").get<std::string>(),
                 std::string(quorrin::severity_name(f.severity)));
        // A finding that has no sheet, row or propeller carries null in JSON, where the in-process
        // one has an empty string or 0. The null is turned into that value before each comparison.
        QCOMPARE(j.at("sheet").is_null() ? std::string() : j.at("sheet").get<std::string>(),
                 f.sheet);
        QCOMPARE(j.at("row").is_null() ? std::size_t{0} : j.at("row").get<std::size_t>(), f.row);
        QCOMPARE(
            j.at("propeller").is_null() ? std::size_t{0} : j.at("propeller").get<std::size_t>(),
            f.propeller);
        QCOMPARE(j.at("message").get<std::string>(), f.message);
    }

    const ToolRun text = run({"check", book});
    QCOMPARE(text.status, status);
    // Skipping empty parts drops the piece after the last newline and any blank lines, so the
    // first entry is the verdict.
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(),
             book + (expected.window_opens() ? ": the window opens this catalogue"
                                             : ": the window refuses this catalogue"));
    for (const Finding& f : expected.findings) {
        const QString line =
            QString(quorrin::severity_name(f.severity)) + ": " + QString::fromStdString(f.message);
        // The list is searched for the whole line, so extra text around a finding fails. Unlike in
        // the JSON, the order of the lines is not checked.
        QVERIFY2(lines.contains(line), qPrintable(line));
    }
    // The option stands before the book here and after it in the JSON run, so both orders have to
    // be accepted.
    QCOMPARE(run({"check", "--strict", book}).status, strict_status);
}

void tst_catalogue_tool::check_without_book_reads_the_installed_one() {
    // Read before the file is removed below, since these bytes are what the restore writes back.
    const QByteArray shipped = bytes_of(installed());
    Catalogue c = checkbooks::sound_catalogue();
    // The first value of a column is in sheet row 2, so index 0 has to come back as row 2 in the
    // warning.
    c.V[0] = 0.0;
    // QFile::copy does not overwrite an existing file, so the installed book has to go first.
    QVERIFY(QFile::remove(installed()));
    QVERIFY(QFile::copy(write(c), installed()));
    const ToolRun r = run({"check"});
    // The shipped book is put back before the tool's result is looked at. A failed comparison
    // returns from the test at once and would otherwise leave the altered book to the tests that
    // follow.
    QVERIFY(QFile::remove(installed()));
    QFile restore(installed());
    QVERIFY(restore.open(QIODevice::WriteOnly));
    restore.write(shipped);
    restore.close();

    QCOMPARE(r.status, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Guards the two indexed reads below: the verdict line and at least one finding.
    QVERIFY(lines.size() > 1);
    // The tool prints its resolved path, which differs from installed() when the temporary folder
    // is reached through a link. canonicalFilePath gives an empty string for a missing file, so
    // this has to come after the restore.
    QCOMPARE(lines[0],
             QFileInfo(installed()).canonicalFilePath() + ": the window opens this catalogue");
    QVERIFY2(lines[1].startsWith("warning: sheet \"V\", row 2: airspeed 0"), qPrintable(lines[1]));
}

// A book that holds values beyond any measurement is exported whole, each value named, so
// that it can be mended in the files; import csv refuses the files at the value's line until
// then.
void tst_catalogue_tool::export_warns_of_values_beyond_any_measurement() {
    Catalogue c = checkbooks::sound_catalogue();
    // Index 3 is sheet row 5, and index 6 below is row 8. The message prints 1e300 as 1e+300 but
    // 2e6 in full as 2000000.
    c.V[3] = 1e300;
    c.HP[6] = 2e6;
    const QString book = write(c);
    const QString folder = dir_.filePath("beyond");
    const ToolRun exported = run({"export", book, "-o", folder});
    // The oversized values are only warnings to export: it still succeeds and writes the files
    // that the import below reads.
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    QVERIFY2(exported.err.contains("  warning: " + book +
                                   ": sheet \"V\", row 5: 1e+300 mph is beyond any measured "
                                   "value (at most 1000 m/s in size); `import csv` refuses it"),
             qPrintable(exported.err));
    QVERIFY2(exported.err.contains("sheet \"HP\", row 8: 2000000 hp is beyond"),
             qPrintable(exported.err));
    const ToolRun imported = run({"import", "csv", folder + "/propellers.csv",
                                  folder + "/points.csv", "-o", dir_.filePath("again.xlsx")});
    QCOMPARE(imported.status, 1);
    QVERIFY2(imported.err.contains("points.csv:6: column \"v_mph\""), qPrintable(imported.err));
    // A refused import leaves no output file, not even a partial one.
    QVERIFY(!QFile::exists(dir_.filePath("again.xlsx")));
}

void tst_catalogue_tool::usage_errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("check, unknown option") << QStringList{"check", "--bogus"};
    // Neither book is created by this test. The expected status is 2 for the extra argument, where
    // install, for one, answers 1 for a single book that is missing.
    QTest::newRow("check, two books") << QStringList{"check", "a.xlsx", "b.xlsx"};
    QTest::newRow("install without a book") << QStringList{"install"};
    QTest::newRow("install, two books") << QStringList{"install", "a.xlsx", "b.xlsx"};
}

void tst_catalogue_tool::usage_errors() {
    QFETCH(QStringList, arguments);
    const ToolRun r = run(arguments);
    QCOMPARE(r.status, 2);
    // Complaints about usage go to standard error alone, so a script reading standard output gets
    // nothing to misread.
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

// Value errors: status 1 and one line "quorrin-catalogue: OPTION: message"; usage errors:
// status 2, named for what they are.
void tst_catalogue_tool::messages_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // the first line of standard error, whole
    // A valid operating point added to rows that need one, so that the fault named by the row is
    // the only one left to report.
    const QStringList at{"--velocity", "25", "--density", "1.225"};
    QTest::newRow("unknown command")
        << QStringList{"foo"} << 2
        << "unknown command 'foo' (commands: import, check, export, install, rank)";
    QTest::newRow("point with thrust")
        << QStringList{"rank", "--point", "1,25", "--thrust", "1", "--density", "1"} << 2
        << "--point and --thrust cannot be combined";
    // The density that clashes with the altitude comes from the shared arguments.
    QTest::newRow("density with altitude")
        << QStringList{"rank", "--thrust", "1", "--altitude", "0"} + at << 2
        << "--density and --altitude cannot be combined";
    QTest::newRow("thrust without velocity")
        << QStringList{"rank", "--thrust", "1", "--density", "1"} << 2
        << "--thrust requires --velocity";
    QTest::newRow("install, a book and --shipped")
        << QStringList{"install", "book.xlsx", "--shipped"} << 2
        << "BOOK and --shipped cannot be combined";
    QTest::newRow("size without plot")
        << QStringList{"rank", "--thrust", "1", "--size", "10x10"} + at << 2
        << "--size requires --plot";
    // The value starts with a dash, yet it has to be taken as the number given to --density and
    // not as another option.
    QTest::newRow("rank, negative density")
        << QStringList{"rank", "--thrust", "1", "--velocity", "25", "--density", "-1"} << 1
        << "quorrin-catalogue: --density: \"-1\" is not a positive number";
    // 1e0 equals 1 and is refused for its notation alone; the plus sign in the next row is refused
    // in the same way.
    QTest::newRow("rank, exponent")
        << QStringList{"rank", "--thrust", "1e0", "--velocity", "25", "--density", "1"} << 1
        << "quorrin-catalogue: --thrust: \"1e0\" is not a positive number";
    QTest::newRow("rank, plus sign")
        << QStringList{"rank", "--thrust", "+1", "--velocity", "25", "--density", "1"} << 1
        << "quorrin-catalogue: --thrust: \"+1\" is not a positive number";
    QTest::newRow("rank, two points")
        << QStringList{"rank", "--thrust", "1..5", "--velocity", "25", "--density", "1"} << 1
        << "quorrin-catalogue: --thrust: \"1..5\" is not a positive number";
    // 30000 is a well-formed number, so this row reaches the range check behind the number check:
    // 30000 m is above the limit of 20,000 m.
    QTest::newRow("rank, altitude")
        << QStringList{"rank", "--thrust", "1", "--velocity", "25", "--altitude", "30000"} << 1
        << "quorrin-catalogue: --altitude: altitude 30000.0 m is outside the standard "
           "atmosphere's 0 to 20,000 m";
    QTest::newRow("rank, plot kind")
        << QStringList{"rank", "--thrust", "1", "--plot", "x.svg"} + at << 1
        << "quorrin-catalogue: --plot: \"x.svg\" must name a .png or a .pdf file";
    // The input file is not created here. The message has to be about the option, so a bad value
    // is reported ahead of the missing file.
    QTest::newRow("import csv, negative density")
        << QStringList{"import", "csv", "--density", "-1", "-o", "out.xlsx", "in.csv"} << 1
        << "quorrin-catalogue: --density: \"-1\" is not a positive number";
    QTest::newRow("import csv, exponent diameter")
        << QStringList{"import", "csv", "--diameter", "1e1",   "--pitch",
                       "6",      "-o",  "out.xlsx",   "in.csv"}
        << 1 << "quorrin-catalogue: --diameter: \"1e1\" is not a positive number";
    // Common number parsers accept nan, and it then slips through a plain test for being at or
    // below zero, so it has a row of its own.
    QTest::newRow("import csv, not-a-number diameter")
        << QStringList{"import", "csv", "--diameter", "nan",   "--pitch",
                       "6",      "-o",  "out.xlsx",   "in.csv"}
        << 1 << "quorrin-catalogue: --diameter: \"nan\" is not a positive number";
    // 7 fails for being odd. The 0 in the next row is even and fails for being below 2.
    QTest::newRow("import csv, odd poles")
        << QStringList{"import", "csv", "--poles", "7", "-o", "out.xlsx", "in.csv"} << 1
        << "quorrin-catalogue: --poles: \"7\" is not an even whole number from 2 to 1000";
    QTest::newRow("import csv, zero poles")
        << QStringList{"import", "csv", "--poles", "0", "-o", "out.xlsx", "in.csv"} << 1
        << "quorrin-catalogue: --poles: \"0\" is not an even whole number from 2 to 1000";
}

void tst_catalogue_tool::messages() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const ToolRun r = run(arguments);
    QCOMPARE(r.status, status);
    QVERIFY(r.out.isEmpty());
    // Just the first line is compared whole, as usage errors may print more after it.
    QCOMPARE(r.err.section('\n', 0, 0), message);
    if (status == 1) {
        // A value error is exactly one line: a single newline and nothing after it but text
        // without one.
        QCOMPARE(r.err.count('\n'), 1);
    }
}

// Every command's help fits an 80-column terminal and names option values by what they
// are.
void tst_catalogue_tool::help_fits_80_columns_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("shows");
    // An empty command leaves --help alone on the command line, which asks for the tool's own
    // help.
    QTest::newRow("the tool") << QStringList{} << "Subcommands:";
    QTest::newRow("import") << QStringList{"import"} << "csv";
    QTest::newRow("import csv") << QStringList{"import", "csv"} << "-o,--output OUT.xlsx";
    QTest::newRow("import uiuc") << QStringList{"import", "uiuc"} << "-o,--output OUT.xlsx";
    // The blanks around BOOK are part of the match, so the name has to stand as an entry of its
    // own and not merely inside another word.
    QTest::newRow("check") << QStringList{"check"} << "  BOOK ";
    QTest::newRow("export") << QStringList{"export"} << "-o,--output DIR";
    QTest::newRow("install") << QStringList{"install"} << "  BOOK ";
    QTest::newRow("rank") << QStringList{"rank"} << "--point T,V[,RHO]";
}

void tst_catalogue_tool::help_fits_80_columns() {
    QFETCH(QStringList, command);
    QFETCH(QString, shows);
    const ToolRun r = run(command + QStringList{"--help"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(shows), qPrintable(r.out));
    // Positionals (BOOK, FILE ...) are named, not typed.
    const QRegularExpression typed_positional("^  [A-Z]+ TEXT",
                                              QRegularExpression::MultilineOption);
    QVERIFY2(!r.out.contains(typed_positional), qPrintable(r.out));
    for (const QString& line : r.out.split('\n')) {
        // A line of exactly 80 characters passes and one of 81 fails.
        QVERIFY2(line.size() <= 80, qPrintable(line));
    }
}

// A book that fails the check leaves the whole tree as it was, down to the byte.
void tst_catalogue_tool::install_refuses_failing_books_data() {
    using S = std::string;
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("named");  // what standard error must name
    Catalogue c = checkbooks::sound_catalogue();
    c.V[2] = S("n/a");
    const QString refused = write(c);
    // The expected text is the message the window itself gives for this book, so the tool has to
    // repeat that wording.
    QTest::newRow("refused by the window")
        << refused
        << QString::fromStdString(checkbooks::window_start_message(refused.toStdString()));
    c = checkbooks::sound_catalogue();
    c.EFF[3] = std::monostate{};
    // Index 3 is sheet row 5, as the index starts at 0 and the values start in row 2.
    QTest::newRow("a corrupt point") << write(c) << "sheet \"EFF\", row 5";
    c = checkbooks::sound_catalogue();
    c.HP[1] = 1e300;
    QTest::newRow("a value beyond any measurement")
        << write(c) << "sheet \"HP\", row 3: 1e+300 hp is beyond any measured value";
    // Never written, so this row covers a path that leads to no file.
    const QString absent = dir_.filePath("absent.xlsx");
    QTest::newRow("no such file") << absent
                                  << QString::fromStdString(
                                         checkbooks::window_start_message(absent.toStdString()));
}

void tst_catalogue_tool::install_refuses_failing_books() {
    QFETCH(QString, book);
    QFETCH(QString, named);
    // Every string contains the empty string, so an empty expectation would let the search below
    // pass whatever the tool printed.
    QVERIFY(!named.isEmpty());
    // Taken just before the run, so whatever earlier tests left in the tree is in both snapshots
    // and does not count as a change.
    const QMap<QString, QByteArray> before = tree(prefix_);
    const ToolRun r = run({"install", book});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(named), qPrintable(r.err));
    QVERIFY2(r.err.contains("is not installed"), qPrintable(r.err));
    QCOMPARE(tree(prefix_), before);
}

// A passing book (warnings do not stop it) replaces the installed catalogue, and the one it
// replaces is kept as the backup; nothing else is left in the folder.
void tst_catalogue_tool::install_replaces_and_keeps_the_previous() {
    // Kept in memory because the second install pushes the shipped book out of the folder
    // altogether: the backup holds it after the first install and the first test book after the
    // second.
    const QByteArray shipped = bytes_of(installed());
    Catalogue c = checkbooks::sound_catalogue();
    // An efficiency above 1 brings a warning, which shows that install goes by the errors and not
    // by the strict rule.
    c.EFF[0] = 1.1;
    const QString first = write(c);
    ToolRun r = run({"install", first});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains("installed"), qPrintable(r.err));
    QCOMPARE(bytes_of(installed()), bytes_of(first));
    QCOMPARE(bytes_of(installed() + ".bak"), shipped);

    const QString second = write(checkbooks::sound_catalogue());
    r = run({"install", second});
    QCOMPARE(r.status, 0);
    QCOMPARE(bytes_of(installed()), bytes_of(second));
    // There is one level of backup: the second install overwrites the shipped book kept by the
    // first.
    QCOMPARE(bytes_of(installed() + ".bak"), bytes_of(first));
    // Besides the two, only the lock that serialises installs.
    QCOMPARE(QDir(prefix_ + "/share/quorrin").entryList(QDir::Files | QDir::Hidden),
             (QStringList{".PROP_DATA.xlsx.lock", "PROP_DATA.xlsx", "PROP_DATA.xlsx.bak"}));

    // Put the shipped catalogue back for the other tests.
    QFile restore(installed());
    QVERIFY(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
    restore.write(shipped);
    restore.close();
    QVERIFY(QFile::remove(installed() + ".bak"));
}

// A tool with no window's tree around it installs nowhere, and creates no folder to do so.
void tst_catalogue_tool::install_needs_the_resource_directory() {
    const QString alone = dir_.filePath("alone");
    QVERIFY(QDir().mkpath(alone + "/bin"));
    // The program is copied into a tree of its own that has a bin folder and nothing else, so no
    // resource directory can be found from its path.
    QVERIFY(QFile::copy(tool(), alone + "/bin/quorrin-catalogue"));
    const ToolRun r = run_program(alone + "/bin/quorrin-catalogue",
                                  {"install", write(checkbooks::sound_catalogue())});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("no resource directory"), qPrintable(r.err));
    // Lists folders as well as files, so a share folder created before the refusal would show up
    // here.
    QCOMPARE(QDir(alone).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"bin"});
}

// The Debian package's layout: the window's catalogue is a symbolic link into a state
// folder. An install replaces the file the link leads to, with the backup and the lock
// beside that file, and leaves the link and the resource directory as they were; --shipped
// takes the shipped copy from the resource directory. A link given relative to its folder
// is followed the same way.
void tst_catalogue_tool::install_through_a_link_data() {
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute link") << false;
    QTest::newRow("relative link") << true;
}

void tst_catalogue_tool::install_through_a_link() {
    QFETCH(bool, relative);
    // Each row gets a tree of its own, as both live in the same temporary folder and the first
    // leaves its link and state files behind.
    const QString root = dir_.filePath(relative ? "linked-relative" : "linked-absolute");
    const QString shipped_book = QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx";
    const QString linked_tool = program_in_tree(QUORRIN_CATALOGUE_EXE, root, shipped_book);
    QVERIFY(!linked_tool.isEmpty());
    const QString share = root + "/share/quorrin";
    const QString state = root + "/var/lib/quorrin";
    QVERIFY(QDir().mkpath(state));
    // The copied book becomes the state folder's file, which frees its old name for the link made
    // next.
    QVERIFY(QFile::rename(share + "/PROP_DATA.xlsx", state + "/PROP_DATA.xlsx"));
    QVERIFY(
        QFile::link(relative ? "../../var/lib/quorrin/PROP_DATA.xlsx" : state + "/PROP_DATA.xlsx",
                    share + "/PROP_DATA.xlsx"));
    // The name under which --shipped looks for its source, beside the link and not in the state
    // folder.
    QVERIFY(QFile::copy(shipped_book, share + "/PROP_DATA.shipped.xlsx"));
    const auto link_and_shipped = [&] {
        // The exact list shows that no backup, lock or temporary file was put beside the link. The
        // System filter is there because Qt leaves broken links out of a listing without it.
        QCOMPARE(QDir(share).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"PROP_DATA.shipped.xlsx", "PROP_DATA.xlsx"}));
        // Writing a new file over the link's own name would leave a plain file here, and the state
        // folder would no longer be what the window reads.
        QVERIFY(QFileInfo(share + "/PROP_DATA.xlsx").isSymLink());
    };

    const QString mine = write(checkbooks::sound_catalogue());
    ToolRun r = run_program(linked_tool, {"install", mine});
    QCOMPARE(r.status, 0);
    // The message names the file behind the link, so the user learns where the catalogue and its
    // backup really are.
    QVERIFY2(r.err.contains("as " + state + "/PROP_DATA.xlsx; the previous catalogue is kept as " +
                            state + "/PROP_DATA.xlsx.bak"),
             qPrintable(r.err));
    QCOMPARE(bytes_of(state + "/PROP_DATA.xlsx"), bytes_of(mine));
    QCOMPARE(bytes_of(state + "/PROP_DATA.xlsx.bak"), bytes_of(shipped_book));
    QCOMPARE(QDir(state).entryList(QDir::Files | QDir::Hidden),
             (QStringList{".PROP_DATA.xlsx.lock", "PROP_DATA.xlsx", "PROP_DATA.xlsx.bak"}));
    link_and_shipped();
    // The window's path reads the new catalogue.
    QCOMPARE(bytes_of(share + "/PROP_DATA.xlsx"), bytes_of(mine));

    // Installing the backup swaps the two files in the state folder.
    r = run_program(linked_tool, {"install", state + "/PROP_DATA.xlsx.bak"});
    QCOMPARE(r.status, 0);
    QCOMPARE(bytes_of(state + "/PROP_DATA.xlsx"), bytes_of(shipped_book));
    QCOMPARE(bytes_of(state + "/PROP_DATA.xlsx.bak"), bytes_of(mine));
    link_and_shipped();

    // The swap left the shipped book installed. Putting the test book back first makes the
    // --shipped run below change the catalogue, so that the comparisons after it prove something.
    QCOMPARE(run_program(linked_tool, {"install", mine}).status, 0);
    r = run_program(linked_tool, {"install", "--shipped"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains("installed the shipped catalogue " + share + "/PROP_DATA.shipped.xlsx"),
             qPrintable(r.err));
    QCOMPARE(bytes_of(state + "/PROP_DATA.xlsx"), bytes_of(shipped_book));
    // The backup is the test book installed just before, so --shipped keeps the previous catalogue
    // as an ordinary install does.
    QCOMPARE(bytes_of(state + "/PROP_DATA.xlsx.bak"), bytes_of(mine));
    link_and_shipped();
}

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(tst_catalogue_tool)
#include "tst_catalogue_tool.moc"
