// quorrin-catalogue rank as a user runs it: its csv and json rows against the core's
// ranking of the same workbook, the table's header, the standard atmosphere's density
// reaching the calculation, the plot file it writes without a display, and the exit
// status and message of bad input and bad usage.

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <string>
#include <vector>

#include "core/atmosphere.h"
#include "core/catalogue/prop_tables.h"
#include "core/number_text.h"
#include "core/ranking.h"
#include "tool_run.h"
#include "workbook_builders.h"

using namespace quorrin;

namespace {

using Run = ToolRun;

// Puts the subcommand "rank" in front, so callers list only what follows it. The result carries
// the exit status and the texts of standard output and standard error. The environment is the
// test's own unless a test passes a changed copy, as the plot test does.
Run run(const QStringList& arguments,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return run_program(QUORRIN_CATALOGUE_EXE, QStringList{"rank"} + arguments, env);
}

// Simple CSV lines: fields split at commas outside double quotes, quotes undone.
QStringList csv_fields(const QString& line) {
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote. This must be tested
            // before the closing quote, and the index moves past the second one; otherwise the
            // field would seem to end there.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.append(QString());
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The core's names and number texts are std::string, and the program's output is compared as
// QString. The conversion reads the bytes as UTF-8.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Metres per second in one mile per hour: dividing turns m/s into the workbook's mph, multiplying
// turns mph back.
constexpr double Kv_ = 0.44704;

// A thrust (at the reference density) at v mph for efficiency eff: the power that gives it.
double hp_for(double thrust, double v_mph, double eff) {
    // Thrust times speed in m/s is the useful power in watts; dividing by the efficiency gives the
    // shaft power, and 745.7 W make one horsepower. For 1.2 N at 25 m/s and 0.6: 30 W useful, 50 W
    // at the shaft, about 0.067 hp.
    return thrust * Kv_ * v_mph / (eff * 745.7);
}

}  // namespace

// Qt Test runs each private slot as a test, except that initTestCase runs once before the others
// and a slot ending in _data fills the table of rows for the test whose name it extends. The tests
// share one workbook, which they only read, so none depends on another having run.
class tst_rank_cli : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void csv_rows_are_the_cores_ranking();
    void json_rows_are_the_cores_ranking();
    void several_points();
    void table_header_and_rows();
    void altitude_density_reaches_the_calculation_data();
    void altitude_density_reaches_the_calculation();
    void plot_without_a_display_data();
    void plot_without_a_display();
    void bad_input_data();
    void bad_input();
    void digits_of_other_scripts();

  private:
    // Holds the workbook and the plots the program writes. The folder and its contents are removed
    // when the test object is destroyed.
    QTemporaryDir dir_;
    // Path of the workbook, set in initTestCase. It goes to the program as the first argument
    // after "rank" and to read_prop_tables for the expected values.
    QString book_;
};

// Builds the five-propeller workbook that the expected orders, names and counts in the tests rely
// on. Changing a thrust, an efficiency or a row range here changes those expectations too.
void tst_rank_cli::initTestCase() {
    // A failure in initTestCase makes Qt Test skip the remaining tests, so none runs without a
    // folder to work in.
    QVERIFY(dir_.isValid());
    book_ = dir_.filePath("ranked.xlsx");
    using S = std::string;
    // 25 m/s is about 55.92 mph. Rows at this speed match the design velocity, which leaves only
    // the thrust to set them apart from the point. STARTNUM and ENDNUM count data rows from 1,
    // both ends included: 4 to 5 is a curve of two rows, and 4 to 3 is a block with none.
    const double v25 = 25 / Kv_;
    // 0 outside (2.5 N off), 1 inside at 60 %, 2 an empty block, 3 inside at 70 % with a
    // comma in its name, 4 a two-row curve whose nearer row is 1.5 N off at 80 %.
    testwb::write_xlsx(book_.toStdString(),
                       {{"DIAMETER", {10.0, 11.0, 12.0, S("13,5"), 14.0}},
                        {"PITCH", {S("6"), S("7"), S("8"), S("9"), S("4.5")}},
                        {"STARTNUM", {1.0, 2.0, 4.0, 3.0, 4.0}},
                        {"ENDNUM", {1.0, 2.0, 3.0, 3.0, 5.0}},
                        {"V", {v25, v25, v25, v25, 60.0}},
                        {"RPM", {5000.0, 6000.0, 7000.0, 8000.0, 9000.0}},
                        {"HP",
                         {hp_for(3.5, v25, 0.5), hp_for(1.2, v25, 0.6), hp_for(0.9, v25, 0.7),
                          hp_for(2.5, v25, 0.8), hp_for(2.0, 60, 0.75)}},
                        {"EFF", {0.5, 0.6, 0.7, 0.8, 0.75}}});
}

// The expected cells come from the core, called in this process with the same workbook and point,
// so the test checks how the program passes its options on and writes the results. The literal
// order below also pins the ranking itself.
void tst_rank_cli::csv_rows_are_the_cores_ranking() {
    const Run r =
        run({book_, "--thrust", "1", "--velocity", "25", "--density", "1.225", "--format", "csv"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QString());
    // Skipping empty parts drops the piece after the last newline, so the count below is the
    // header plus one line per propeller.
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // value() gives an empty string when there is no such line, so a run that printed nothing
    // fails the comparison instead of indexing out of range.
    QCOMPARE(lines.value(0),
             QString("rank,name,efficiency,rpm,torque,velocity,thrust,distance,within,source,"
                     "warnings"));

    const PropTables tables = read_prop_tables(book_.toStdString(), {});
    // Indexed by the propeller's place in the workbook, as are the entries of ranking.order.
    const std::vector<std::string> names = prop_names(tables);
    const Ranking ranking = rank_propellers(tables, {{1.0, 25.0, 1.225}});
    // Not on a terminal: every propeller, in the core's order (1 and 3 inside; 4, 0 by
    // distance; 2 without a point).
    QCOMPARE(ranking.order, (std::vector<std::size_t>{3, 1, 4, 0, 2}));
    // One header and five propellers. A failed QCOMPARE returns from the test, so the loop can
    // index the lines without going past the end.
    QCOMPARE(lines.size(), 6);
    for (std::size_t i = 0; i < ranking.order.size(); ++i) {
        // i is the place in the ranking and p the propeller's index in the workbook: place 0,
        // printed as rank 1, is propeller 3.
        const std::size_t p = ranking.order[i];
        const QStringList f = csv_fields(lines[static_cast<qsizetype>(i + 1)]);
        QCOMPARE(f.size(), 11);
        // No SOURCE sheet and no warnings: both empty.
        QCOMPARE(f.mid(9), QStringList({"", ""}));
        QCOMPARE(f[0], QString::number(i + 1));
        QCOMPARE(f[1], text(names[p]));
        const PointResult& res = ranking.result(p, 0);
        if (!res.usable) {
            // The nine fields from the third on: "none" as the efficiency, then six empty result
            // cells and the empty source and warnings. The row keeps all eleven columns even
            // without a point.
            QCOMPARE(f.mid(2), QStringList({"none", "", "", "", "", "", "", "", ""}));
            continue;
        }
        QCOMPARE(f[2], text(res.closest.efficiency_text));
        QCOMPARE(f[3], text(res.closest.rpm_text));
        QCOMPARE(f[4], text(res.closest.torque_text));
        // Velocity, thrust and distance are plain numbers in the result, unlike the three
        // ready-made texts above, so they go through the core's own formatting before the texts
        // are compared.
        QCOMPARE(f[5], text(double_text(res.closest.closest_V)));
        QCOMPARE(f[6], text(double_text(res.closest.closest_T)));
        QCOMPARE(f[7], text(double_text(res.closest.distance)));
        QCOMPARE(f[8], QString(res.within ? "yes" : "no"));
    }
    // The name with a comma is quoted, so that it stays one field.
    QVERIFY(lines[1].startsWith("1,\"13,5 X 9\","));
}

// Checks the same point as the csv test, but in json, where the numbers can be compared as numbers
// and the inputs are echoed at the top.
void tst_rank_cli::json_rows_are_the_cores_ranking() {
    const Run r = run({book_, "--thrust", "1", "--velocity", "25", "--density", "1.225", "--format",
                       "json", "--top", "4"});
    QCOMPARE(r.status, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject top = doc.object();
    QCOMPARE(top["catalogue"].toString(), book_);
    QCOMPARE(top["density"].toDouble(), 1.225);
    const QJsonArray points = top["points"].toArray();
    QCOMPARE(points.size(), 1);
    QCOMPARE(points[0].toObject()["thrust"].toDouble(), 1.0);
    QCOMPARE(points[0].toObject()["velocity"].toDouble(), 25.0);
    QCOMPARE(points[0].toObject()["density"].toDouble(), 1.225);

    const PropTables tables = read_prop_tables(book_.toStdString(), {});
    const std::vector<std::string> names = prop_names(tables);
    const Ranking ranking = rank_propellers(tables, {{1.0, 25.0, 1.225}});
    const QJsonArray props = top["propellers"].toArray();
    // Four of five leaves out just the last in the order, propeller 2 without a usable point. That
    // is why the loop reads the closest point without asking whether there is one.
    QCOMPARE(props.size(), 4);  // --top 4
    for (qsizetype i = 0; i < props.size(); ++i) {
        const QJsonObject o = props[i].toObject();
        const std::size_t p = ranking.order[static_cast<std::size_t>(i)];
        const ClosestPoint& c = ranking.result(p, 0).closest;
        QCOMPARE(o["rank"].toInt(), i + 1);
        QCOMPARE(o["name"].toString(), text(names[p]));
        QCOMPARE(o["efficiency"].toString(), text(c.efficiency_text));
        QCOMPARE(o["rpm"].toString(), text(c.rpm_text));
        QCOMPARE(o["torque"].toString(), text(c.torque_text));
        // The window's texts as strings, the closest point and its distance as numbers.
        for (const char* number : {"velocity", "thrust", "distance"}) {
            QVERIFY2(o[number].isDouble(), number);
        }
        QCOMPARE(o["velocity"].toDouble(), c.closest_V);
        QCOMPARE(o["thrust"].toDouble(), c.closest_T);
        QCOMPARE(o["distance"].toDouble(), c.distance);
        QCOMPARE(o["within"].toBool(), ranking.result(p, 0).within);
        // The nested object gives efficiency and torque as numbers, which the outer fields hold
        // only as display texts.
        const QJsonObject values = o["values"].toObject();
        QCOMPARE(values["efficiency"].toDouble(), c.efficiency);
        QCOMPARE(values["torque"].toDouble(), c.torque);
        QCOMPARE(values["thrust"].toDouble(), c.closest_T);
        QCOMPARE(values["distance"].toDouble(), c.distance);
    }

    // The propeller without a usable point: "none" and the reason, nothing else.
    const Run all =
        run({book_, "--thrust", "1", "--velocity", "25", "--density", "1.225", "--format", "json"});
    // Without --top all five are listed, so index 4 is the propeller that the run above left out.
    // A missing entry would read as an empty object and fail on the name.
    const QJsonObject last = QJsonDocument::fromJson(all.out.toUtf8())["propellers"][4].toObject();
    QCOMPARE(last["name"].toString(), QString("12 X 8"));
    QCOMPARE(last["efficiency"].toString(), QString("none"));
    QVERIFY2(last["reason"].toString().contains("no forward-flight data"),
             qPrintable(last["reason"].toString()));
    // Unlike the csv row, which keeps empty cells, the json object leaves the result fields out
    // altogether.
    QVERIFY(!last.contains("rpm"));
    QVERIFY(last["values"].toObject().isEmpty());
}

// The first point has no density of its own and takes --density; the second brings 1.1 and keeps
// it. 26.8224 m/s is 60 mph exactly, the speed of the workbook's last row.
void tst_rank_cli::several_points() {
    // At 1 N / 25 m/s and 2 N / 60 mph (26.8 m/s) in thinner air: each point's columns
    // repeat with their suffix and hold the core's results for that point.
    const QStringList args{book_,   "--point",  "1,25", "--point", "2,26.8224,1.1", "--density",
                           "1.225", "--format", "csv",  "--score", "mean"};
    const Run r = run(args);
    QCOMPARE(r.status, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0),
             QString("rank,name,efficiency_1,rpm_1,torque_1,velocity_1,thrust_1,distance_1,"
                     "within_1,efficiency_2,rpm_2,torque_2,velocity_2,thrust_2,distance_2,"
                     "within_2,source,warnings"));
    // The expected ranking gets both points with their densities filled in and the same score as
    // the command line, since the order of the rows depends on how the points are combined.
    const PropTables tables = read_prop_tables(book_.toStdString(), {});
    const Ranking ranking =
        rank_propellers(tables, {{1.0, 25.0, 1.225}, {2.0, 26.8224, 1.1}}, {}, Score::mean);
    QCOMPARE(lines.size(), 6);
    for (std::size_t i = 0; i < ranking.order.size(); ++i) {
        const std::size_t p = ranking.order[i];
        const QStringList f = csv_fields(lines[static_cast<qsizetype>(i + 1)]);
        // Rank and name, seven columns for each of the two points, then source and warnings: 2 + 2
        // * 7 + 2 = 18.
        QCOMPARE(f.size(), 18);
        for (std::size_t k = 0; k < 2; ++k) {
            const PointResult& res = ranking.result(p, k);
            // Each point's block is seven fields wide and starts at field 2, so efficiency is
            // field 2 or 9, thrust 6 or 13, and within 8 or 15.
            const QString efficiency = f[2 + 7 * static_cast<qsizetype>(k)];
            const QString within = f[8 + 7 * static_cast<qsizetype>(k)];
            QCOMPARE(efficiency, res.usable ? text(res.closest.efficiency_text) : QString("none"));
            QCOMPARE(within, res.usable ? QString(res.within ? "yes" : "no") : QString());
            if (res.usable) {
                QCOMPARE(f[6 + 7 * static_cast<qsizetype>(k)],
                         text(double_text(res.closest.closest_T)));
            }
        }
    }
}

// No --format is given, so this is the default output. --within 5,2 sets a window of 5 m/s and 2
// N, which takes in the propellers 0.1, 0.2 and 1.5 N off but not the one 2.5 N off: three of
// five.
void tst_rank_cli::table_header_and_rows() {
    const Run r = run({book_, "--thrust", "1", "--velocity", "25", "--density", "1.225", "--top",
                       "3", "--within", "5,2"});
    QCOMPARE(r.status, 0);
    // Empty lines are kept here, because the first three lines are checked by their position.
    const QStringList lines = r.out.split('\n');
    QCOMPARE(lines.value(0), "Catalogue: " + book_);
    QCOMPARE(lines.value(1), QString("Design point: 1.0 N at 25.0 m/s, density 1.225 kg/m^3"));
    QVERIFY2(lines.value(2).startsWith("Window: +-5.0 m/s, +-2.0 N; 3 of 5 propellers within"),
             qPrintable(lines.value(2)));
    const qsizetype heading =
        lines.indexOf(QRegularExpression("^rank +name +efficiency .*within$"));
    // indexOf gives -1 when the heading is missing; stopping here keeps that from being used as an
    // index below.
    QVERIFY(heading > 0);
    // Three rows, the columns aligned under the heading: with a 2 N window, 14 X 4.5 at
    // 80 % and 1.5 N off comes before 13,5 X 9 (70 %) and 11 X 7 (60 %).
    const QStringList rows = lines.mid(heading + 1).filter(QRegularExpression("\\S"));
    QCOMPARE(rows.size(), 3);
    QVERIFY2(rows[0].startsWith("   1  14 X 4.5  80.0 "), qPrintable(rows[0]));
    QVERIFY2(rows[1].startsWith("   2  13,5 X 9  70.0 "), qPrintable(rows[1]));
    QVERIFY2(rows[2].startsWith("   3  11 X 7    60.0 "), qPrintable(rows[2]));
    // The heading's offset of "within" must be where each row has its "yes". Names of different
    // lengths would shift it if the columns were not padded.
    const qsizetype column = lines[heading].indexOf("within");
    for (const QString& row : rows) {
        QCOMPARE(row.mid(column, 3), QString("yes"));
    }
}

// Each row pairs options with the density the core computes for them. 15,000 m lies above 11,000
// m, where the standard atmosphere's temperature stops falling, so both of its lower layers are
// covered. The last row replaces the standard temperature with 35 degrees Celsius.
void tst_rank_cli::altitude_density_reaches_the_calculation_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("density");
    QTest::newRow("standard, 1,000 m") << QStringList{"--altitude", "1000"} << isa_density(1000);
    QTest::newRow("standard, 15,000 m") << QStringList{"--altitude", "15000"} << isa_density(15000);
    QTest::newRow("hot day at 2,000 m") << QStringList{"--altitude", "2000", "--temperature", "35"}
                                        << density_at_temperature(2000, 35);
}

// No --density is passed, so the density can come only from the row's options. It is looked for at
// the top level, in the point, and through its effect on a computed thrust.
void tst_rank_cli::altitude_density_reaches_the_calculation() {
    QFETCH(QStringList, options);
    QFETCH(double, density);
    const Run r =
        run(QStringList{book_, "--thrust", "1", "--velocity", "25", "--format", "json"} + options);
    QCOMPARE(r.status, 0);
    const QJsonObject top = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // QCOMPARE allows doubles a relative difference of about 1e-12, so the json has to carry the
    // density at nearly full precision; a rounded 1.112 would fail.
    QCOMPARE(top["density"].toDouble(), density);
    QCOMPARE(top["points"][0]["density"].toDouble(), density);
    const PropTables tables = read_prop_tables(book_.toStdString(), {});
    const Ranking ranking = rank_propellers(tables, {{1.0, 25.0, density}});
    // The first of the order belongs to the first json entry. Its thrust is compared with one
    // computed at this density, so a density that was printed but not used would show up.
    const std::size_t p = ranking.order[0];
    QCOMPARE(top["propellers"][0]["thrust"].toDouble(), ranking.result(p, 0).closest.closest_T);
}

// An empty size means that --size is left out, and an invalid QSize marks the pdf, which has no
// pixel size to compare. The file names differ because the rows share one folder: a plot left by
// one row must not satisfy the existence check of another. The upper-case ending must work as
// well.
void tst_rank_cli::plot_without_a_display_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("png, default size") << "plot.png"
                                       << "" << QSize(1200, 900);
    QTest::newRow("png, given size") << "small.PNG"
                                     << "640x480" << QSize(640, 480);
    QTest::newRow("pdf") << "plot.pdf"
                         << "800x600" << QSize();
}

void tst_rank_cli::plot_without_a_display() {
    QFETCH(QString, file);
    QFETCH(QString, size);
    QFETCH(QSize, expected);
    // No platform named and no display: the program chooses the offscreen platform itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the copy handed to the program is changed; the test's own environment stays as it is.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Nor a runtime folder, of which Qt would say so unless the tool keeps it quiet.
    env.remove("XDG_RUNTIME_DIR");
    const QString path = dir_.filePath(file);
    QStringList args{book_,       "--thrust", "1",      "--velocity", "25",
                     "--density", "1.225",    "--plot", path};
    if (!size.isEmpty()) {
        args << "--size" << size;
    }
    const Run r = run(args, env);
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith("Catalogue: "));
    QCOMPARE(r.err, QString());
    QVERIFY(QFileInfo::exists(path));
    if (expected.isValid()) {
        // An image that cannot be read is null and has size 0 x 0, so this comparison also shows
        // that the file is a readable picture.
        const QImage image(path);
        QCOMPARE(image.size(), expected);
    } else {
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A size above 1000 bytes rules out a file with little more than a header, and the five
        // bytes read next are the signature with which a PDF starts.
        QVERIFY(pdf.size() > 1000);
        QVERIFY(pdf.read(5) == "%PDF-");
    }
    // Nothing but the plot is left in the folder: no temporary file.
    const QStringList hidden =
        QDir(dir_.path()).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\."));
    QCOMPARE(hidden, QStringList());
}

// Each row gives the arguments after the workbook, the exit status and a piece of text that the
// error output must contain. Status 1 is for a value or file that cannot be used, status 2 for
// options that are unknown, missing or do not go together.
void tst_rank_cli::bad_input_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A valid thrust and velocity, so that a row built on it is wrong in one respect only and the
    // message can be tied to that.
    const QStringList point{"--thrust", "1", "--velocity", "25"};
    // Values that are not what they must be: status 1, one clear message.
    QTest::newRow("thrust not a number")
        << QStringList{"--thrust", "x", "--velocity", "25", "--density", "1"} << 1
        << "--thrust: \"x\" is not a positive number";
    // The wording differs from that for thrust because a velocity of 0 is allowed and a thrust of
    // 0 is not.
    QTest::newRow("velocity below zero")
        << QStringList{"--thrust", "1", "--velocity", "-1", "--density", "1"} << 1
        << "--velocity: \"-1\" is not a positive number or 0";
    QTest::newRow("density negative") << point + QStringList{"--density", "-1.2"} << 1
                                      << "--density: \"-1.2\" is not a positive number";
    QTest::newRow("density infinite")
        << point + QStringList{"--density", "inf"} << 1 << "not a positive number";
    QTest::newRow("density with trailing text")
        << point + QStringList{"--density", "1.2kg"} << 1 << "not a positive number";
    QTest::newRow("altitude below sea level") << point + QStringList{"--altitude", "-10"} << 1
                                              << "outside the standard atmosphere's 0 to 20,000 m";
    // Half a metre over the limit, so a value rounded or cut to whole metres before the check
    // would slip through and fail this row.
    QTest::newRow("altitude above 20 km") << point + QStringList{"--altitude", "20000.5"} << 1
                                          << "outside the standard atmosphere's 0 to 20,000 m";
    QTest::newRow("temperature below absolute zero")
        << point + QStringList{"--altitude", "0", "--temperature", "-300"} << 1 << "absolute zero";
    QTest::newRow("temperature that leaves no density")
        << point + QStringList{"--altitude", "0", "--temperature", "10000000000000000"} << 1
        << "--temperature: \"10000000000000000\" is beyond the largest accepted magnitude, 1e15";
    // 1e16 has to be written out in digits, since the next row shows that an exponent is refused
    // as not being a number at all.
    QTest::newRow("thrust beyond 1e15")
        << QStringList{"--thrust", "10000000000000000", "--velocity", "25", "--density", "1"} << 1
        << "--thrust: \"10000000000000000\" is beyond the largest accepted "
           "magnitude, 1e15";
    QTest::newRow("thrust with an exponent")
        << QStringList{"--thrust", "1e308", "--velocity", "25", "--density", "1"} << 1
        << "--thrust: \"1e308\" is not a positive number";
    // One more than 1e15. A double still holds this whole number exactly, being below 2^53 or
    // about 9e15, so the limit can be told from its next neighbour.
    QTest::newRow("velocity just beyond 1e15")
        << QStringList{"--thrust", "1", "--velocity", "1000000000000001", "--density", "1"} << 1
        << "--velocity: \"1000000000000001\" is beyond";
    // An option that packs several numbers names the faulty one in its message, here the density
    // of --point and in the next row the thrust of --within.
    QTest::newRow("point density beyond 1e15")
        << QStringList{"--point", "1,25,2000000000000000"} << 1
        << "--point density: \"2000000000000000\" is beyond";
    QTest::newRow("within beyond 1e15")
        << point + QStringList{"--density", "1", "--within", "5,10000000000000000"} << 1
        << "--within thrust: \"10000000000000000\" is beyond";
    QTest::newRow("plot with an empty name")
        << point + QStringList{"--density", "1", "--plot", ""} << 1 << "--plot: an empty file name";
    QTest::newRow("point with one number") << QStringList{"--point", "1", "--density", "1"} << 1
                                           << "--point: \"1\" is not THRUST,VELOCITY[,DENSITY]";
    QTest::newRow("point density zero") << QStringList{"--point", "1,25,0"} << 1
                                        << "--point density: \"0\" is not a positive number";
    QTest::newRow("window of one number") << point + QStringList{"--density", "1", "--within", "5"}
                                          << 1 << "--within: \"5\" is not DV,DT";
    QTest::newRow("top zero") << point + QStringList{"--density", "1", "--top", "0"} << 1
                              << "--top: \"0\" is not a whole number";
    QTest::newRow("plot of another kind")
        << point + QStringList{"--density", "1", "--plot", "x.svg"} << 1
        << "must name a .png or a .pdf file";
    QTest::newRow("plot size too large")
        << point + QStringList{"--density", "1", "--plot", "x.png", "--size", "20000x10"} << 1
        << "--size width";
    // The leading slash tells bad_input that this row brings its own catalogue, so the shared
    // workbook is not put in front.
    QTest::newRow("unreadable catalogue")
        << QStringList{"/nonexistent/book.xlsx"} + point + QStringList{"--density", "1"} << 1
        << "/nonexistent/book.xlsx";
    // Usage: status 2.
    QTest::newRow("unknown option")
        << point + QStringList{"--density", "1", "--colour"} << 2 << "--colour";
    QTest::newRow("no design point")
        << QStringList{"--density", "1"} << 2 << "--thrust and --velocity, or --point";
    QTest::newRow("thrust without velocity")
        << QStringList{"--thrust", "1", "--density", "1"} << 2 << "--velocity";
    QTest::newRow("no density") << point << 2 << "--density or --altitude";
    // The density of the second point does not serve the first. The message quotes the point that
    // lacks one, so the user can find it among several.
    QTest::newRow("a point without density among several")
        << QStringList{"--point", "1,25", "--point", "2,20,1.1"} << 2
        << "--density or --altitude is required: --point 1,25 gives no density of its own";
    QTest::newRow("density and altitude")
        << point + QStringList{"--density", "1", "--altitude", "0"} << 2
        << "--density and --altitude cannot be combined";
    QTest::newRow("point and thrust")
        << QStringList{"--point", "1,25", "--thrust", "1", "--velocity", "25", "--density", "1"}
        << 2 << "--point and --thrust cannot be combined";
    QTest::newRow("temperature without altitude")
        << point + QStringList{"--density", "1", "--temperature", "20"} << 2 << "--altitude";
    // Superscript two counts as a digit in Unicode but not as a decimal digit, so it must not be
    // read as 2, unlike the digits in digits_of_other_scripts. It is a bad value and so has status
    // 1, though it stands among the usage rows.
    QTest::newRow("superscript digit")
        << QStringList{"--thrust", QString::fromUtf8("\u00B2"), "--velocity", "25", "--density",
                       "1"}
        << 1 << "is not a positive number";
    // An unknown name for --format or --score counts as wrong usage, status 2, and not as a bad
    // value.
    QTest::newRow("unknown format")
        << point + QStringList{"--density", "1", "--format", "xml"} << 2 << "--format";
    QTest::newRow("unknown score")
        << point + QStringList{"--density", "1", "--score", "max"} << 2 << "--score";
}

// Runs once for each row of bad_input_data and checks the status, the silence on standard output
// and the message.
void tst_rank_cli::bad_input() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The workbook is given unless the row names its own.
    const Run r = run(args.value(0).startsWith('/') ? args : QStringList{book_} + args);
    QCOMPARE(r.status, status);
    // A failed run prints nothing on standard output, so a script reading the rows never gets part
    // of a result.
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Only status 1 promises a single line; for usage errors the number of lines is left open.
    if (status == 1) {
        QCOMPARE(r.err.count('\n'), 1);  // one line
    }
}

// Options take the window's numbers: digits of other scripts read as their values, so the
// ranking is the one of the ASCII digits.
void tst_rank_cli::digits_of_other_scripts() {
    // Shared by both runs, so they differ only in the digits. The csv rows do not echo the
    // options, which is why the two outputs can be compared whole.
    const QStringList tail = {"--density", "1.225", "--format", "csv"};
    const Run ascii = run(QStringList{book_, "--thrust", "1", "--velocity", "25.5"} + tail);
    QCOMPARE(ascii.status, 0);
    // Arabic-Indic 1, Devanagari 25.5.
    const Run other = run(QStringList{book_, "--thrust", QString::fromUtf8("\u0661"), "--velocity",
                                      QString::fromUtf8("\u0968\u096B.\u096B")} +
                          tail);
    QCOMPARE(other.status, 0);
    QCOMPARE(other.err, ascii.err);
    QCOMPARE(other.out, ascii.out);
    // Two empty outputs would be equal too, so the comparison above needs this to mean anything.
    QVERIFY(!other.out.isEmpty());
}

// Starts the tests with a QCoreApplication and no window system, so the test itself needs no
// display either; QImage still loads pictures without one. The generated moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_rank_cli)
#include "tst_rank_cli.moc"
