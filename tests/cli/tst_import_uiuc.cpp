// The UIUC import: file names, a sample of run files and a volume export written in the
// UIUC layout (tests/data/uiuc), the rules of sizes, specimens and run files against an
// export (tests/data/uiuc_rules), the command end to end, its bad inputs, and, when the
// shared data is present, the whole of volumes 1-3 against the derived tables beside it and
// the whole shared tree against its own run files.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "core/catalogue/checks/checks.h"
#include "core/catalogue/importers/uiuc_files.h"
#include "core/catalogue/importers/uiuc_import.h"
#include "core/catalogue/importers/uiuc_names.h"
#include "core/catalogue/importers/uiuc_tables.h"
#include "core/catalogue/prop_tables.h"
#include "core/catalogue/static_sheets.h"
#include "core/errors.h"
#include "tool_run.h"

namespace fs = std::filesystem;
using quorrin::uiuc::FileName;

// Makes the enum known to Qt's meta-type system, so that file_names_data can have a column of this
// type and QFETCH can read it back. The macro belongs at global scope, ahead of its first use.
Q_DECLARE_METATYPE(FileName::Kind)

namespace {

// Root of the committed samples. sample_report_is_consistent imports this folder as a whole and
// counts what it skips, so a file added anywhere below it can change the numbers expected there.
const fs::path kData = fs::path(QUORRIN_TEST_DATA_DIR) / "uiuc";

// The sample folder as the importer sees it: the committed folder plus one run file of a
// variant propeller, kept under a plain name in the checkout and given its UIUC name here.
fs::path sample_folder() {
    // Both statics are set up on the first call and kept until the process ends, so the tests
    // share one copy and must treat it as read-only. The temporary folder is declared first
    // because the path is built inside it.
    static QTemporaryDir dir;
    static const fs::path folder = [] {
        const fs::path to = fs::path(dir.path().toStdString()) / "sample";
        fs::copy(kData / "sample", to, fs::copy_options::recursive);
        // The name supplies what the table itself lacks: it is read as propeller "xyz 5x4.3 spec2
        // 3b" at 8000 RPM. Under its plain name the same file is reported as a run table that
        // gives no propeller, which sample_report_is_consistent relies on.
        fs::copy_file(kData / "variant_run.txt", to / "xyz_5x4.3_spec2_3b_0401yy_8000.txt");
        return to;
    }();
    return folder;
}

// The conversion, written out here from its definition: V = J n D, P = CP rho n^3 D^5.
constexpr double kMph = 0.44704;
// Reference air density in kg/m^3. Results are compared to within 1e-14 of their size, so rounding
// these digits would make the power, thrust and static checks fail.
constexpr double kRho = 1.2267287671114326;
constexpr double kWattsPerHp = 745.7;

// One point as the data file states it, before conversion. CT is left out because the point
// columns compared with it, V, RPM, HP and EFF, do not carry it.
struct Expected {
    double J, CP, eta, rpm;
};

double v_mph(double J, double rpm, double d_m) {
    return J * rpm / 60.0 * d_m / kMph;
}

// The product is in watts until the last division. For CP = 0.0415 at 3000 RPM and 0.130 m, n is
// 50 and the power about 0.236 W, or 0.000317 HP. The diameter enters in its fifth power, so a
// slightly rounded one shows at once.
double hp(double CP, double rpm, double d_m) {
    const double n = rpm / 60.0;
    return CP * kRho * n * n * n * std::pow(d_m, 5) / kWattsPerHp;
}

// The tolerance is a fraction of the larger magnitude, so the order of a and b does not matter.
// Two zeros are close, but zero against any other number is not at the tolerances used here, and
// neither is a NaN against anything.
bool close(double a, double b, double relative) {
    return std::abs(a - b) <= relative * std::max(std::abs(a), std::abs(b));
}

// Returns standard output and hands back the exit status through exit_code. Standard error is
// stored just when err is given; a call without it leaves the caller's string as the previous run
// set it.
QString run_tool(const QStringList& arguments, int& exit_code, QString* err = nullptr) {
    const ToolRun run = run_program(QStringLiteral(QUORRIN_CATALOGUE_TOOL), arguments);
    exit_code = run.status;
    if (err != nullptr) {
        *err = run.err;
    }
    return run.out;
}

// Creates the parent folders first, which lets a test row name a file such as "notes/readme.txt".
// Binary mode keeps the line ends exactly as the test wrote them.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A plain split at commas for the derived tables: the header line is dropped, and a quoted field
// that holds a comma would be cut in two. Data row r of the file, counted from 1, is element r - 1
// of the result. A file that cannot be opened gives no rows.
std::vector<std::vector<std::string>> read_csv(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> row;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ',')) {
            row.push_back(field);
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// The tests climb from parts to the whole: names alone, then import_uiuc in process on small
// folders and exports, then the program itself, judged by exit status, messages and the workbook
// it writes. Expected speeds and powers come from v_mph and hp above instead of the importer's own
// conversion. The two tests on the shared data skip themselves when it is absent. Slots ending in
// _data supply the rows of the slot they are named after.
class tst_import_uiuc : public QObject {
    Q_OBJECT

  private slots:
    void file_names_data();
    void file_names();
    void prop_names_data();
    void prop_names();
    void sample_run_files();
    void volume_export();
    void names_stay_unique();
    void whole_numbers_of_any_size_data();
    void whole_numbers_of_any_size();
    void static_rows_form_no_speed();
    void command_end_to_end();
    void preamble_and_stray_files();
    void bad_inputs_data();
    void bad_inputs();
    void shared_volumes();
    void import_rules_data();
    void import_rules();
    void sample_report_is_consistent();
    void shared_tree_matches_its_run_files();
    void data_warnings_and_strict();
};

// The columns after kind count for run files alone; rows of another kind carry empty text and
// zeros there, which file_names does not compare.
void tst_import_uiuc::file_names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileName::Kind>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("diameter_in");
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<double>("rpm");
    using K = FileName::Kind;
    // The digits and letters between size and RPM, 2849cm here, leave no trace in the label. The
    // next two rows show the same for letters first and for capitals.
    QTest::newRow("inch") << "apce_10x4.7_2849cm_4000.txt" << K::Run << "apce 10x4.7" << 10.0
                          << "4.7" << 4000.0;
    QTest::newRow("initials first, whole pitch")
        << "grcp_10x6_jb0852_4012.txt" << K::Run << "grcp 10x6" << 10.0 << "6" << 4012.0;
    QTest::newRow("initials in capitals")
        << "zin_11x7_3011TG_5016.txt" << K::Run << "zin 11x7" << 11.0 << "7" << 5016.0;
    // Millimetres become inches rounded to two decimals: 130 / 25.4 = 5.118 gives 5.12 and 70 /
    // 25.4 = 2.756 gives 2.76. The label keeps the original figures with "mm".
    QTest::newRow("millimetres") << "ef_130x70_0351rd_3028.txt" << K::Run << "ef 130x70mm" << 5.12
                                 << "2.76" << 3028.0;
    QTest::newRow("millimetres, small")
        << "pl_57x20_0001rd_9000.txt" << K::Run << "pl 57x20mm" << 2.24 << "0.79" << 9000.0;
    // The size of the number does not settle the unit: 130x70 under ef is millimetres, while
    // 125x75 under ancf is 12.5x7.5 inches with the points missing.
    QTest::newRow("lost decimal point")
        << "ancf_125x75_0001rd_3000.txt" << K::Run << "ancf 12.5x7.5" << 12.5 << "7.5" << 3000.0;
    QTest::newRow("variant") << "gwsdd_5x4.3_spec2_0001rd_9000.txt" << K::Run << "gwsdd 5x4.3 spec2"
                             << 5.0 << "4.3" << 9000.0;
    QTest::newRow("blade count") << "da4022_5x3.75_3b_0001ga_7000.txt" << K::Run
                                 << "da4022 5x3.75 3b" << 5.0 << "3.75" << 7000.0;
    // A propeller set by blade angle has a diameter but no pitch length, so the angle takes the
    // place of the pitch as the text "15deg" and the label spells out "5in".
    QTest::newRow("blade angle") << "nr640_5_15deg_3b_0697rd_4002.txt" << K::Run
                                 << "nr640 5in 15deg 3b" << 5.0 << "15deg" << 4002.0;
    QTest::newRow("static") << "ance_8.5x6_static_2848cm.txt" << K::Static << "" << 0.0 << ""
                            << 0.0;
    QTest::newRow("static of a variant")
        << "nr640_5_15deg_3b_static_0696md.txt" << K::Static << "" << 0.0 << "" << 0.0;
    QTest::newRow("geometry") << "nr640_5_15deg_geom.txt" << K::Geometry << "" << 0.0 << "" << 0.0;
    // An RPM is present but nothing reads as a size. That is a kind of its own, NoSize, so the
    // import can list such files by name apart from unknown ones.
    QTest::newRow("no size") << "pl_triturbo_0568rd_10009.txt" << K::NoSize << "" << 0.0 << ""
                             << 0.0;
    QTest::newRow("no size, letters and digits")
        << "union_u80_0486rd_12040.txt" << K::NoSize << "" << 0.0 << "" << 0.0;
    QTest::newRow("thickness table") << "nr640_thick.txt" << K::Other << "" << 0.0 << "" << 0.0;
    QTest::newRow("readme") << "README.txt" << K::Other << "" << 0.0 << "" << 0.0;
    QTest::newRow("not text") << "apce_10x7_0001rd_4000.dat" << K::Other << "" << 0.0 << "" << 0.0;
    QTest::newRow("zero RPM") << "apce_10x7_0001rd_0.txt" << K::Other << "" << 0.0 << "" << 0.0;
    // 400 nines exceed the largest double, about 1.8e308. The name must end up as Other and not as
    // a run at infinite RPM.
    QTest::newRow("RPM beyond any double")
        << QString("apce_10x7_0001rd_%1.txt").arg(QString(400, '9')) << K::Other << "" << 0.0 << ""
        << 0.0;
    // 10000000 converts without trouble but is still refused as an RPM. The same number as a
    // diameter, in the next row, makes the file NoSize, because there the RPM is fine and the size
    // is what fails.
    QTest::newRow("RPM beyond any measurement")
        << "apce_10x7_0001rd_10000000.txt" << K::Other << "" << 0.0 << "" << 0.0;
    QTest::newRow("size beyond any propeller")
        << "apce_10000000x7_0001rd_4000.txt" << K::NoSize << "" << 0.0 << "" << 0.0;
    // The count is above 2147483647, the largest 32-bit int, yet the file stays a usable run and
    // its label repeats the digits unchanged.
    QTest::newRow("blade count beyond an int") << "apce_10x7_99999999999b_0001rd_4000.txt" << K::Run
                                               << "apce 10x7 99999999999b" << 10.0 << "7" << 4000.0;
}

void tst_import_uiuc::file_names() {
    QFETCH(QString, name);
    QFETCH(FileName::Kind, kind);
    QFETCH(QString, label);
    QFETCH(double, diameter_in);
    QFETCH(QString, pitch);
    QFETCH(double, rpm);
    const FileName f = quorrin::uiuc::parse_file_name(name.toStdString());
    QCOMPARE(f.kind, kind);
    // Propeller and RPM are compared for run files alone, since the other rows hold placeholders.
    if (kind == FileName::Kind::Run) {
        QCOMPARE(QString::fromStdString(f.propeller.label()), label);
        QCOMPARE(f.propeller.diameter_in, diameter_in);
        QCOMPARE(QString::fromStdString(f.propeller.pitch_text), pitch);
        QCOMPARE(f.rpm, rpm);
    }
}

// Names as a volume export writes them: family, diameter x pitch, then a dash and the number of
// blades. The pitch text loses its trailing zero, so "6.0" becomes "6" and can equal a pitch taken
// from a file name.
void tst_import_uiuc::prop_names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<double>("diameter_in");
    QTest::addColumn<QString>("pitch");
    QTest::addColumn<int>("blades");
    QTest::newRow("inch") << "ance 8.5x6.0 - 2" << true << 8.5 << "6" << 2;
    // A missing decimal point is judged for diameter and pitch separately. This row corrects both,
    // 125.0 to 12.5 and 75.0 to 7.5; the next two correct one and leave the other, as 12.0x65.0
    // becomes 12.0 and 6.5.
    QTest::newRow("both tenths") << "ancf 125.0x75.0 - 2" << true << 12.5 << "7.5" << 2;
    QTest::newRow("pitch tenths") << "ancf 12.0x65.0 - 2" << true << 12.0 << "6.5" << 2;
    QTest::newRow("diameter tenths") << "ancf 125.0x6.0 - 2" << true << 12.5 << "6" << 2;
    QTest::newRow("three blades") << "da4022 5.0x3.75 - 3" << true << 5.0 << "3.75" << 3;
    QTest::newRow("millimetres") << "ef 130.0x70.0 - 2" << true << 5.12 << "2.76" << 2;
    // The family does not settle the unit either: pl is in millimetres in the file name pl_57x20,
    // but 9x7.72 is taken as inches.
    QTest::newRow("millimetre family in inches") << "pl 9x7.72 - 2" << true << 9.0 << "7.72" << 2;
    QTest::newRow("no size") << "zz turbo - 3" << false << 0.0 << "" << 0;
    // The size is readable, but without a blade count the name is not usable and parse_prop_name
    // returns no value.
    QTest::newRow("no blade count") << "ance 8.5x6.0" << false << 0.0 << "" << 0;
}

void tst_import_uiuc::prop_names() {
    QFETCH(QString, name);
    QFETCH(bool, usable);
    QFETCH(double, diameter_in);
    QFETCH(QString, pitch);
    QFETCH(int, blades);
    const auto p = quorrin::uiuc::parse_prop_name(name.toStdString());
    QCOMPARE(p.has_value(), usable);
    // For an unusable name there is no object to look into, so the remaining columns are compared
    // just when a value came back.
    if (p) {
        QCOMPARE(p->diameter_in, diameter_in);
        QCOMPARE(QString::fromStdString(p->pitch_text), pitch);
        QCOMPARE(p->blades, blades);
    }
}

void tst_import_uiuc::sample_run_files() {
    // The order of the inputs matters below: sources[0] is the sample folder and sources[1] is
    // extra. Both have runs of abc 10x7, which is what brings about the merge.
    const auto result = quorrin::uiuc::import_uiuc({sample_folder(), kData / "extra"});
    const quorrin::PropTables& t = result.tables;
    // Size order; the two 10 x 7 propellers told apart by family in their pitch texts.
    QCOMPARE(quorrin::prop_names(t),
             std::vector<std::string>({"5.0 X 4.3 xyz spec2", "5.12 X 2.76 ef", "9.0 X 15deg nr9",
                                       "10.0 X 7 abc", "10.0 X 7 xyz"}));
    QCOMPARE(result.labels, std::vector<std::string>({"xyz 5x4.3 spec2 3b", "ef 130x70mm",
                                                      "nr9 9in 15deg", "abc 10x7", "xyz 10x7"}));
    // Where the points come from: the folder's run files, for abc 10x7 also extra's.
    QCOMPARE(t.SOURCE, std::vector<std::string>(
                           {"UIUC propeller data, measured (run files of sample)",
                            "UIUC propeller data, measured (run files of sample)",
                            "UIUC propeller data, measured (run files of sample)",
                            "UIUC propeller data, measured (run files of sample, static files of "
                            "sample, run files of extra)",
                            "UIUC propeller data, measured (run files of sample)"}));
    // First and last point row of each propeller, counted from 1 with both ends included. The
    // fourth has rows 5 to 12, so the five hold 1 + 2 + 1 + 8 + 1 = 13 points.
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1, 2, 4, 5, 13}));
    QCOMPARE(t.ENDNUM.values, std::vector<double>({1, 3, 4, 12, 13}));
    QVERIFY(t.STARTNUM.whole && t.ENDNUM.whole);

    // Every point: J, CP, eta and RPM as in the files, converted with the exact diameter.
    const double inch = 0.0254;
    // One propeller's points in the order of the table, with its exact diameter in metres. For ef
    // that is 0.130 and not the rounded 5.12 inches, which would be 0.130048 and fail the
    // comparison at 1e-14.
    struct Block {
        double d_m;
        std::vector<Expected> points;
    };
    const std::vector<Block> blocks{
        {5 * inch, {{0.35, 0.0810, 0.436, 8000}}},
        {0.130, {{0.2, 0.0415, 0.342169, 3000}, {0.3, 0.039, 0.461538, 3000}}},
        {9 * inch, {{0.42, 0.052, 0.493, 4000}}},
        // 5000 and 5080 RPM are one nominal speed (within 2.5 %), in airspeed order; the
        // eta <= 0 point is dropped; 6000 RPM from both folders, their shared point once.
        {10 * inch,
         {{0.2, 0.05, 0.36, 5000},
          {0.3, 0.049, 0.502, 5080},
          {0.4, 0.048, 0.583, 5000},
          {0.5, 0.0455, 0.615, 5080},
          {0.6, 0.042, 0.571, 5000},
          {0.25, 0.051, 0.431, 6000},
          {0.45, 0.047, 0.622, 6000},
          {0.65, 0.04, 0.536, 6000}}},
        // The J = 0 point is dropped.
        {10 * inch, {{0.3, 0.044, 0.511, 4000}}},
    };
    // The row number runs on across the blocks, so a point that lands under the wrong propeller,
    // or propellers in another order, shift everything after them and fail.
    std::size_t row = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        for (const Expected& e : blocks[b].points) {
            // Ends the test with a message before the columns are read past their end.
            QVERIFY2(row < t.V.size(), "too few points");
            QCOMPARE(t.RPM.values[row], e.rpm);
            QCOMPARE(t.EFF.values[row], e.eta);
            QVERIFY2(close(t.V.values[row], v_mph(e.J, e.rpm, blocks[b].d_m), 1e-14),
                     qPrintable(QStringLiteral("V of row %1").arg(row + 1)));
            QVERIFY2(close(t.HP.values[row], hp(e.CP, e.rpm, blocks[b].d_m), 1e-14),
                     qPrintable(QStringLiteral("HP of row %1").arg(row + 1)));
            ++row;
        }
    }
    // The loop checks the points that are expected; this catches surplus ones after them.
    QCOMPARE(row, t.V.size());
    QCOMPARE(t.HP.size(), row);

    QCOMPARE(result.sources.size(), std::size_t(2));
    const auto& s = result.sources[0];
    QCOMPARE(s.run_files, std::size_t(7));
    QCOMPARE(s.static_files, std::size_t(1));
    QCOMPARE(s.geometry_files, std::size_t(1));
    QCOMPARE(s.strays.size(), std::size_t(1));
    QCOMPARE(fs::path(s.strays[0].first).filename().string(), std::string("notes.txt"));
    QCOMPARE(s.no_size_files.size(), std::size_t(1));
    QCOMPARE(s.no_size_files[0].first, std::string("qq_turbo"));
    QCOMPARE(s.propellers, std::size_t(5));
    // Twelve points come from the sample folder and one more from extra, together the 13 of
    // result.points. The point that both folders contain is counted as a repeat of the merge and
    // not under dropped_repeats, which covers one input by itself.
    QCOMPARE(s.points, std::size_t(12));
    QCOMPARE(s.dropped_j, std::size_t(1));
    QCOMPARE(s.dropped_eta, std::size_t(1));
    QCOMPARE(s.dropped_repeats, std::size_t(0));
    QCOMPARE(result.sources[1].points, std::size_t(1));
    QCOMPARE(result.merges.size(), std::size_t(1));
    QCOMPARE(result.merges[0].propeller, std::string("abc 10x7"));
    QCOMPARE(result.merges[0].repeats, std::size_t(1));
    QCOMPARE(result.points, std::size_t(13));

    // The short report counts what the long one lists; a file of no known layout is named
    // in both.
    const QString report = QString::fromStdString(quorrin::uiuc::report_text(result));
    QVERIFY2(report.contains("7 run files and 1 static file, 5 propellers, 12 points and 2 static "
                             "points; skipped 1 geometry file, 1 file of no known layout and 1 "
                             "run file without usable size; dropped 1 point with J <= 0 and 1 "
                             "point with eta <= 0"),
             qPrintable(report));
    QVERIFY2(report.contains("notes.txt: not a UIUC data file"), qPrintable(report));
    QVERIFY2(report.contains("merged 1 propeller found in more than one input, dropping 1 exact "
                             "repeat\n"),
             qPrintable(report));
    QVERIFY2(report.contains("\nqq_turbo: no size in the name; skipped (1 run file)\n"),
             qPrintable(report));
    // Lines on single propellers belong to the long report, which the second argument of
    // report_text turns on below.
    QVERIFY2(!report.contains("abc 10x7: "), qPrintable(report));
    QVERIFY2(report.contains("catalogue: 5 propellers, 13 points, airspeed "), qPrintable(report));
    const QString verbose = QString::fromStdString(quorrin::uiuc::report_text(result, true));
    QVERIFY2(verbose.contains("abc 10x7: run files of "), qPrintable(verbose));
    // The static file's points under the propeller its name gives (abc 10x7, the fourth):
    // T = CT rho n^2 D^4 and P = CP rho n^3 D^5 at the reference density.
    QCOMPARE(quorrin::static_propellers(t), std::size_t(1));
    // The index counts from 0, so 3 is the fourth propeller, abc 10x7. Its static rows are 0 and
    // 1, with the end exclusive.
    QCOMPARE(quorrin::static_rows(t, 3).first, std::size_t(0));
    QCOMPARE(quorrin::static_rows(t, 3).last, std::size_t(2));
    QCOMPARE(t.S_RPM.values, std::vector<double>({2000, 3000}));
    const double d = 10 * 0.0254;
    const double n = 3000 / 60.0;
    // Static thrust stays in newtons and static power in watts, unlike the HP column of the moving
    // points: at 3000 RPM about 1.43 N here and 9.89 W on the next line.
    QVERIFY(close(t.S_THRUST.values[1], 0.1120 * kRho * n * n * std::pow(d, 4), 1e-14));
    QVERIFY(close(t.S_POWER.values[1], 0.0610 * kRho * n * n * n * std::pow(d, 5), 1e-14));
    QVERIFY2(verbose.contains("notes.txt: not a UIUC data file"), qPrintable(verbose));
}

void tst_import_uiuc::volume_export() {
    const auto result = quorrin::uiuc::import_uiuc({kData / "volume_sample.csv"});
    const quorrin::PropTables& t = result.tables;
    // Both names show a restored decimal point: the 6.5 and 7.5 pitches belong to a 12.0 and a
    // 12.5 inch propeller of one family, which therefore stay two entries.
    QCOMPARE(quorrin::prop_names(t), std::vector<std::string>({"12.0 X 6.5 zz", "12.5 X 7.5 zz"}));
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1, 2}));
    QCOMPARE(t.ENDNUM.values, std::vector<double>({1, 3}));
    QCOMPARE(t.RPM.values, std::vector<double>({4010, 3020, 3020}));
    QCOMPARE(t.EFF.values, std::vector<double>({0.418, 0.362, 0.507}));
    QVERIFY(close(t.V.values[1], v_mph(0.21, 3020, 12.5 * 0.0254), 1e-14));
    QVERIFY(close(t.HP.values[0], hp(0.05, 4010, 12 * 0.0254), 1e-14));
    const auto& s = result.sources[0];
    QCOMPARE(s.exports, std::size_t(1));
    // The static row: a static point, left out as the propeller's only static RPM.
    QCOMPARE(s.dropped_j, std::size_t(0));
    // The export's static row is kept as a static point and so does not count as dropped. It still
    // misses the table, since a propeller needs more than one static RPM there;
    // single_speed_static counts what is left out for that reason.
    QCOMPARE(s.static_points, std::size_t(1));
    QCOMPARE(result.single_speed_static, std::size_t(1));
    QVERIFY(t.S_RPM.values.empty());
    QCOMPARE(s.dropped_repeats, std::size_t(1));  // the padding row
    // A row whose name gives no size is listed by that name with the number of its rows, and does
    // not stop the import.
    QCOMPARE(s.no_size_rows.size(), std::size_t(1));
    QCOMPARE(s.no_size_rows[0].second, std::size_t(1));
}

// Every name carries the family; the variant and blade count follow it only where two
// propellers of one family and size would share a name, then the size as named.
void tst_import_uiuc::names_stay_unique() {
    // Builds the input of to_tables from a file name and one invented point, so that nothing but
    // the naming differs between the five propellers and no files are needed.
    auto gathered = [](const std::string& file) {
        const FileName name = quorrin::uiuc::parse_file_name(file);
        quorrin::uiuc::Run run{name.propeller, name.rpm, {{0.3, 0.08, 0.05, 0.5}}, {}};
        return quorrin::uiuc::Gathered{name.propeller, {run}, "UIUC propeller data, measured", {}};
    };
    const quorrin::PropTables t = quorrin::uiuc::to_tables(
        {gathered("gwsdd_5x4.3_0101rd_5000.txt"), gathered("gwsdd_5x4.3_spec2_0102rd_5000.txt"),
         gathered("gwsdd_5x4.3_3b_0103rd_5000.txt"), gathered("apcsf_9x6_0104rd_5000.txt"),
         gathered("ancf_13x11_0105rd_5000.txt")});
    // The three gwsdd share family and size: the plain one keeps the short name, the others add
    // "spec2" and "3b". With whole diameters throughout, the names say 5, 9 and 13; in
    // sample_run_files, where 5.12 is among them, they say 5.0 and 9.0.
    QCOMPARE(quorrin::prop_names(t),
             std::vector<std::string>({"5 X 4.3 gwsdd", "5 X 4.3 gwsdd spec2", "5 X 4.3 gwsdd 3b",
                                       "9 X 6 apcsf", "13 X 11 ancf"}));
    QCOMPARE(t.SOURCE.size(), std::size_t(5));
}

// Whole numbers are told in double: values beyond the range of any integer type (where a
// cast would be undefined, which the clang sanitizer build reports) are whole too.
void tst_import_uiuc::whole_numbers_of_any_size_data() {
    QTest::addColumn<double>("rpm");
    QTest::addColumn<bool>("whole");
    QTest::newRow("5000") << 5000.0 << true;
    QTest::newRow("5000.5") << 5000.5 << false;
    // 2^63 is about 9.22e18, so this value no longer fits a signed 64-bit integer. A double this
    // large has no fraction bits left, which is why whole is the right answer here and in the two
    // rows below.
    QTest::newRow("just past 2^63") << 9.3e18 << true;
    QTest::newRow("1e19") << 1e19 << true;
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << true;
}

void tst_import_uiuc::whole_numbers_of_any_size() {
    QFETCH(double, rpm);
    QFETCH(bool, whole);
    const FileName name = quorrin::uiuc::parse_file_name("apce_10x7_0001rd_4000.txt");
    // The RPM goes straight into the run. A file name could not carry these values, because
    // parse_file_name refuses an RPM that large.
    const quorrin::uiuc::Run run{name.propeller, rpm, {{0.3, 0.08, 0.05, 0.5}}, {}};
    const quorrin::PropTables t = quorrin::uiuc::to_tables(
        {quorrin::uiuc::Gathered{name.propeller, {run}, "UIUC propeller data, measured", {}}});
    QCOMPARE(t.RPM.values, std::vector<double>{rpm});
    // The flag describes the column as a whole; with a single point in it, that point decides.
    QCOMPARE(t.RPM.whole, whole);
}

// A volume export's static rows each carry their own measured RPM; they become static points
// and leave no run behind, so they cannot open a nominal speed of their own. Here a static
// row at 3940 RPM would otherwise take 4015 into its speed and push 4041 (within 2.5 % of
// 4015) into the next one.
void tst_import_uiuc::static_rows_form_no_speed() {
    const auto result = quorrin::uiuc::import_uiuc({kData / "volume_static_speeds.csv"});
    const quorrin::PropTables& t = result.tables;
    // The two percent figures behind the case: 3940 * 1.025 = 4038.5 would take in 4015 but not
    // 4041, whereas a speed that starts at 4015 reaches 4115 and holds both. The order 4015, 4041,
    // 4015 shows one speed sorted by airspeed; two speeds would have kept the 4015 rows together.
    QCOMPARE(t.RPM.values, std::vector<double>({4015, 4041, 4015}));
    QCOMPARE(t.EFF.values, std::vector<double>({0.4, 0.551, 0.667}));
    QCOMPARE(result.sources[0].dropped_j, std::size_t(0));
    // Both static rows survive as static points, because with two different RPMs the propeller is
    // not left out as in volume_export.
    QCOMPARE(t.S_RPM.values, std::vector<double>({3940, 4486}));
    const double d = 10 * 0.0254;
    const double n = 4486 / 60.0;
    QVERIFY(close(t.S_THRUST.values[1], 0.118 * kRho * n * n * std::pow(d, 4), 1e-14));
    QVERIFY(close(t.S_POWER.values[1], 0.059 * kRho * n * n * n * std::pow(d, 5), 1e-14));
}

void tst_import_uiuc::command_end_to_end() {
    QTemporaryDir dir;
    const QString out = dir.filePath("props.xlsx");
    const QString sample = QString::fromStdString(sample_folder().string());
    const QString extra = QString::fromStdString((kData / "extra").string());
    int code = 0;
    QString err;
    // The report goes to standard error, so standard output has to stay empty.
    const QString stdout_text = run_tool({"import", "uiuc", sample, extra, "-o", out}, code, &err);
    QCOMPARE(code, 0);
    QVERIFY(stdout_text.isEmpty());
    QVERIFY2(err.contains("catalogue: 5 propellers, 13 points"), qPrintable(err));
    const auto back = quorrin::read_prop_tables(out.toStdString(), {});
    // The same inputs imported in process serve as the reference. The vectors are compared with
    // ==, so the workbook has to give back each double exactly as it was written, not merely close
    // to it.
    const auto direct = quorrin::uiuc::import_uiuc({sample_folder(), kData / "extra"});
    QCOMPARE(quorrin::prop_names(back), quorrin::prop_names(direct.tables));
    QCOMPARE(back.V.values, direct.tables.V.values);
    QCOMPARE(back.HP.values, direct.tables.HP.values);
    QCOMPARE(back.ENDNUM.values, direct.tables.ENDNUM.values);

    // Without this the last check of the block would find the first run's book and prove nothing
    // about the quiet run.
    QFile::remove(out);
    run_tool({"import", "uiuc", sample, "-o", out, "--quiet"}, code, &err);
    QCOMPARE(code, 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY(QFile::exists(out));

    // A wrong command line ends with status 2, apart from the 1 that bad input gives in
    // bad_inputs, so a script can tell the two apart.
    run_tool({"import", "uiuc", sample}, code, &err);
    QCOMPARE(code, 2);  // no -o: a usage error
    run_tool({"import", "uiuc", "--help"}, code, &err);
    QCOMPARE(code, 0);
}

// A run file that gives its measured mean RPM before the header, its neighbour without,
// and a note among them: the note is skipped and named (exit 0), or an error with --strict.
void tst_import_uiuc::preamble_and_stray_files() {
    const fs::path folder = kData / "preamble";
    const auto result = quorrin::uiuc::import_uiuc({folder});
    // The measured mean of 3030 replaces the RPM of the file name for both points of that file;
    // the neighbour has no such line and keeps the 4000 of its name.
    QCOMPARE(result.tables.RPM.values, std::vector<double>({3030, 3030, 4000}));
    // Speed and power have to use the replaced RPM as well. The power grows with its cube, so
    // taking the RPM from the name here would show clearly.
    QVERIFY(close(result.tables.V.values[0], v_mph(0.2, 3030, 11 * 0.0254), 1e-14));
    QVERIFY(close(result.tables.HP.values[1], hp(0.048, 3030, 11 * 0.0254), 1e-14));
    QCOMPARE(result.sources[0].rpm_averages, std::size_t(1));

    QTemporaryDir dir;
    const QString out = dir.filePath("props.xlsx");
    const QString in = QString::fromStdString(folder.string());
    int code = 0;
    QString err;
    run_tool({"import", "uiuc", in, "-o", out}, code, &err);
    QCOMPARE(code, 0);
    QVERIFY2(err.contains("2 run files, 1 propeller, 3 points (the RPM of 1 run file from its "
                          "\"RPM average\" line); skipped 1 file of no known layout\n"),
             qPrintable(err));
    QVERIFY2(err.contains("  skipped " + in + "/readme.txt: not a UIUC data file"),
             qPrintable(err));
    QVERIFY2(err.contains("catalogue: 1 propeller, 3 points, airspeed "), qPrintable(err));
    QCOMPARE(quorrin::read_prop_tables(out.toStdString(), {}).RPM.values, result.tables.RPM.values);

    // Cleared so that the check at the end speaks of the strict run, which must not write a book.
    QFile::remove(out);
    run_tool({"import", "uiuc", in, "-o", out, "--strict"}, code, &err);
    QCOMPARE(code, 1);
    QVERIFY2(err.contains(in + "/readme.txt: not a UIUC data file"), qPrintable(err));
    QVERIFY2(err.contains("(--strict)"), qPrintable(err));
    QVERIFY(!QFile::exists(out));
}

void tst_import_uiuc::bad_inputs_data() {
    // The message is searched for inside standard error, so rows give its telling part. Those that
    // start with "in:" rely on bad_inputs naming its input folder "in".
    QTest::addColumn<QString>("file");  // created under the input folder, empty for none
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("output_folder_exists");
    QTest::addColumn<QString>("message");
    const std::string header = "J       CT       CP       eta\n";
    QTest::newRow("folder with no run files")
        << "notes/readme.txt"
        << "nothing here\n"
        << true << "in: no UIUC run files, static files or volume exports found";
    QTest::newRow("empty run file") << "apce_10x7_0001rd_4000.txt"
                                    << "" << true << "apce_10x7_0001rd_4000.txt:1: empty file";
    QTest::newRow("text in a number column")
        << "apce_10x7_0001rd_4000.txt"
        << QString::fromStdString(header + "0.1 0.09 0.05 0.2\n0.2 0.08 n/a 0.3\n") << true
        << "apce_10x7_0001rd_4000.txt:3: column CP: \"n/a\" is not a number";
    // 1e300 is a valid double, so the number parser accepts it; the separate limit of 1000000 is
    // what refuses it. Without such a limit the power computed from it could leave the range of a
    // double.
    QTest::newRow("coefficient beyond any measurement")
        << "apce_10x7_0001rd_4000.txt"
        << QString::fromStdString(header + "0.1 0.09 0.05 0.2\n0.2 0.08 1e300 0.3\n") << true
        << "apce_10x7_0001rd_4000.txt:3: column CP: \"1e300\" is beyond any measured value "
           "(at most 1000000 in size)";
    QTest::newRow("export RPM beyond any measurement")
        << "volume9_exp.csv"
        << "PropName,BladeName,Family,B,D,P,J,N,CT,CP,eta\n"
           "aa 9.0x6.0 - 2,aa 9.0x6.0,aa,2,9.0,6.0,0.3,1e308,0.1,0.05,0.6\n"
        << true
        << "volume9_exp.csv:2: column N: \"1e308\" is beyond any measured value (at most "
           "1000000 in size)";
    QTest::newRow("missing column")
        << "apce_10x7_0001rd_4000.txt" << QString::fromStdString(header + "0.1 0.09 0.05\n") << true
        << "apce_10x7_0001rd_4000.txt:2: 3 columns where a run file has 4";
    // The content has its say besides the name: a static table is not read as a run, and as
    // nothing else is in the folder, the import ends with nothing found.
    QTest::newRow("static table under a run file's name")
        << "apce_10x7_0001rd_4000.txt"
        << "RPM CT CP\n2000 0.1 0.05\n"
        << true << "in: no UIUC run files, static files or volume exports found";
    QTest::newRow("damaged row after the RPM average")
        << "apce_10x7_0001rd_4000.txt"
        << QString::fromStdString("RPM average = 4010\n" + header + "0.1 0.09 0.05 0.2\n0.2 0.08\n")
        << true << "apce_10x7_0001rd_4000.txt:4: 2 columns where a run file has 4";
    QTest::newRow("RPM average not a number")
        << "apce_10x7_0001rd_4000.txt"
        << QString::fromStdString("RPM average = fast\n" + header + "0.1 0.09 0.05 0.2\n") << true
        << "apce_10x7_0001rd_4000.txt:1: column RPM average: \"fast\" is not a number";
    QTest::newRow("RPM average zero")
        << "apce_10x7_0001rd_4000.txt"
        << QString::fromStdString("RPM average = 0\n" + header + "0.1 0.09 0.05 0.2\n") << true
        << "apce_10x7_0001rd_4000.txt:1: the RPM average \"0\" is not positive";
    QTest::newRow("text in an export")
        << "volume9_exp.csv"
        << "PropName,BladeName,Family,B,D,P,J,N,CT,CP,eta\n"
           "aa 9.0x6.0 - 2,aa 9.0x6.0,aa,2,9.0,6.0,0.3,abc,0.1,0.05,0.6\n"
        << true << "volume9_exp.csv:2: column N: \"abc\" is not a number";
    QTest::newRow("export run at no RPM")
        << "volume9_exp.csv"
        << "PropName,BladeName,Family,B,D,P,J,N,CT,CP,eta\n"
           "aa 9.0x6.0 - 2,aa 9.0x6.0,aa,2,9.0,6.0,0.3,0.0,0.1,0.05,0.6\n"
        << true << "volume9_exp.csv:2: column N: the run's RPM \"0.0\" is not positive";
    // The input is sound here. What fails is the output, whose folder bad_inputs does not create
    // for this row.
    QTest::newRow("unwritable output folder")
        << "apce_10x7_0001rd_4000.txt" << QString::fromStdString(header + "0.1 0.09 0.05 0.2\n")
        << false << "cannot create a file in";
}

void tst_import_uiuc::bad_inputs() {
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(bool, output_folder_exists);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The folder's name is part of the expected messages, so it cannot be changed here alone.
    const fs::path in = fs::path(dir.path().toStdString()) / "in";
    fs::create_directories(in);
    write(in / file.toStdString(), text.toStdString());
    const fs::path out_dir =
        fs::path(dir.path().toStdString()) / (output_folder_exists ? "out" : "missing");
    if (output_folder_exists) {
        fs::create_directories(out_dir);
    }
    const fs::path out = out_dir / "props.xlsx";
    int code = 0;
    QString err;
    run_tool({"import", "uiuc", QString::fromStdString(in.string()), "-o",
              QString::fromStdString(out.string())},
             code, &err);
    QCOMPARE(code, 1);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(!fs::exists(out));
    // An empty folder is a stronger check than the absent book, since it would also show a partly
    // written file under some other name. When the folder was not created there is nothing to
    // list.
    if (output_folder_exists) {
        QVERIFY2(fs::is_empty(out_dir), "a temporary file was left behind");
    }
}

void tst_import_uiuc::shared_volumes() {
    const fs::path uiuc = fs::path(QUORRIN_SHARED_DIR) / "data/uiuc";
    const fs::path raw = uiuc / "raw";
    const fs::path runs = raw / "uiuc-propdb-vol1-2__liamcollins_python-projects/UIUC-propDB";
    const fs::path volume3 =
        raw / "uiuc-vol1-3-csv__Piotrek2133_Drone-Propellers-Optimizer/volume3_exp.csv";
    // The data set is not part of every checkout. Skipping reports the test as not run, where a
    // plain return would count as a pass.
    if (!fs::is_directory(runs) || !fs::exists(volume3) || !fs::exists(uiuc / "points.csv")) {
        QSKIP("the shared UIUC data is not present");
    }
    const auto result = quorrin::uiuc::import_uiuc({runs, volume3});
    const quorrin::PropTables& t = result.tables;
    QCOMPARE(result.propellers, std::size_t(239));
    QCOMPARE(result.points, std::size_t(20813));

    // The importer and the checks group runs into nominal speeds alike: a faithful import
    // has nothing for the checks to find, block order included.
    std::vector<quorrin::Finding> findings;
    quorrin::check_points(t, findings);
    quorrin::check_propellers(t, quorrin::prop_names(t), findings);
    // Printed before the count is compared, so a failure says what was found and not just how
    // many.
    for (const quorrin::Finding& f : findings) {
        qWarning("%s", f.message.c_str());
    }
    QCOMPARE(findings.size(), std::size_t(0));

    // label -> our propeller index
    std::map<std::string, std::size_t> ours;
    for (std::size_t i = 0; i < result.labels.size(); ++i) {
        // The labels serve as keys to the derived tables, so two propellers with one label would
        // hide each other; emplace reports that by returning false.
        QVERIFY2(ours.emplace(result.labels[i], i).second, result.labels[i].c_str());
    }
    const auto propellers = read_csv(uiuc / "propellers.csv");
    const auto points = read_csv(uiuc / "points.csv");
    QCOMPARE(propellers.size(), std::size_t(239));
    struct P {
        double v, rpm, hp, eff;
    };
    // Counts the points of the derived tables that are the mean of two of ours. Each replaces a
    // pair by one point, so the total must explain the difference in size: 20813 - 20806 = 7.
    std::size_t averaged = 0;
    for (const auto& row : propellers) {
        // index, diameter_in, pitch, label, first_point, last_point, ...
        const std::string label = row[3];
        const auto it = ours.find(label);
        QVERIFY2(it != ours.end(), label.c_str());
        const std::size_t k = it->second;
        // Half a unit of the second decimal, so that a diameter rounded to two decimals on either
        // side still agrees.
        QVERIFY2(std::abs(t.DIAMETER[k].number - std::stod(row[1])) <= 0.005, label.c_str());
        // The pitch cell also holds the family and sometimes a variant, as in "4.3 xyz spec2";
        // cutting at the first space leaves the number. Without a space the whole text is kept.
        const std::string pitch = t.PITCH[k].text.substr(0, t.PITCH[k].text.find(' '));
        QVERIFY2(pitch == row[2], label.c_str());

        std::vector<P> mine;
        // STARTNUM counts from 1 and ENDNUM is included, so the start is lowered by one and the
        // end can serve as an exclusive bound as it is.
        for (std::size_t r = static_cast<std::size_t>(t.STARTNUM.values[k]) - 1;
             r < static_cast<std::size_t>(t.ENDNUM.values[k]); ++r) {
            mine.push_back({t.V.values[r], t.RPM.values[r], t.HP.values[r], t.EFF.values[r]});
        }
        // Marks our points that already have a partner. Without it two equal points of the derived
        // tables could both be matched with a single one of ours.
        std::vector<bool> used(mine.size(), false);
        std::vector<P> unmatched;
        const std::size_t first = std::stoul(row[4]);
        const std::size_t last = std::stoul(row[5]);
        for (std::size_t r = first; r <= last; ++r) {
            const auto& q = points[r - 1];
            const P theirs{std::stod(q[1]), std::stod(q[2]), std::stod(q[3]), std::stod(q[4])};
            bool found = false;
            for (std::size_t m = 0; m < mine.size() && !found; ++m) {
                // The RPM has to agree exactly, the other three values to one part in a million.
                // The first free partner is taken.
                if (!used[m] && mine[m].rpm == theirs.rpm && close(mine[m].v, theirs.v, 1e-6) &&
                    close(mine[m].hp, theirs.hp, 1e-6) && close(mine[m].eff, theirs.eff, 1e-6)) {
                    used[m] = found = true;
                }
            }
            if (!found) {
                unmatched.push_back(theirs);
            }
        }
        // What is left on our side: pairs at one RPM and airspeed whose mean is a point of
        // the derived tables.
        std::vector<P> left;
        for (std::size_t m = 0; m < mine.size(); ++m) {
            if (!used[m]) {
                left.push_back(mine[m]);
            }
        }
        // Each point without a partner must stand for exactly two of ours, so an odd or missing
        // leftover is caught before the search for pairs.
        QVERIFY2(left.size() == 2 * unmatched.size(), label.c_str());
        for (const P& mean : unmatched) {
            bool paired = false;
            // Tries the leftover points two by two. A pair counts when both have the RPM of the
            // mean, practically equal airspeeds, and power and efficiency that average to the
            // derived values.
            for (std::size_t a = 0; a < left.size() && !paired; ++a) {
                for (std::size_t b = a + 1; b < left.size() && !paired; ++b) {
                    paired = left[a].rpm == mean.rpm && left[b].rpm == mean.rpm &&
                             close(left[a].v, left[b].v, 1e-12) &&
                             close((left[a].hp + left[b].hp) / 2, mean.hp, 1e-6) &&
                             close((left[a].eff + left[b].eff) / 2, mean.eff, 1e-6);
                }
            }
            QVERIFY2(paired, label.c_str());
            ++averaged;
        }
    }
    QCOMPARE(averaged, std::size_t(7));
    QCOMPARE(points.size(), std::size_t(20806));
}

void tst_import_uiuc::import_rules_data() {
    QTest::addColumn<bool>("export_first");
    // Both rows expect the same result in import_rules: which input is named first must not decide
    // whose points are used.
    QTest::newRow("run files first") << false;
    QTest::newRow("export first") << true;
}

// Run files of a propeller, its second specimen, a three-blade one, a blade-angle setting
// and a propeller without size in its name, and an export that merges the specimens, lists
// the angle setting under the pitch of its angle with two blades, the propeller without
// size under the angle setting's size, and one propeller only it has.
void tst_import_uiuc::import_rules() {
    QFETCH(bool, export_first);
    const fs::path rules = fs::path(QUORRIN_TEST_DATA_DIR) / "uiuc_rules";
    const fs::path runs = rules / "runs";
    const fs::path exported = rules / "volume_exp.csv";
    const auto result = quorrin::uiuc::import_uiuc(export_first ? std::vector{exported, runs}
                                                                : std::vector{runs, exported});
    const quorrin::PropTables& t = result.tables;
    QCOMPARE(result.labels, std::vector<std::string>({"tt 6x4", "tt 6x4 spec2", "tt 6x4 3b",
                                                      "nn 7in 20deg 3b", "kk 8x5"}));
    QCOMPARE(quorrin::prop_names(t),
             std::vector<std::string>(
                 {"6 X 4 tt", "6 X 4 tt spec2", "6 X 4 tt 3b", "7 X 20deg nn", "8 X 5 kk"}));
    // Each propeller has the points of its own run files alone; the export only kk's.
    QCOMPARE(t.STARTNUM.values, std::vector<double>({1, 6, 8, 10, 12}));
    // The rows per propeller are 5, 2, 2, 2 and 2, which makes 13. Rows of the export added to a
    // propeller that has run files would lengthen its range.
    QCOMPARE(t.ENDNUM.values, std::vector<double>({5, 7, 9, 11, 13}));
    QCOMPARE(std::vector<double>(t.RPM.values.begin(), t.RPM.values.begin() + 5),
             std::vector<double>({5000, 5000, 5000, 6000, 6000}));
    QCOMPARE(t.EFF.values[5], 0.3796);  // spec2's own first point, not the base's 0.38
    QCOMPARE(t.SOURCE[0], std::string("UIUC propeller data, measured (run files of runs)"));
    QCOMPARE(t.SOURCE[4], std::string("UIUC propeller data, measured (volume_exp.csv)"));
    // A merge is for one propeller found in several inputs of equal standing, as abc 10x7 in
    // sample_run_files. Here the run files displace the export's rows instead, so these are
    // counted as dropped below.
    QVERIFY(result.merges.empty());
    // The export's rows of tt 6x4 (both specimens, 7 rows), tt 6x4 3b (2) and nn (2).
    QCOMPARE(result.export_rows_dropped, std::size_t(11));
    // Three and not four: the export does not tell the two specimens of tt 6x4 apart, so they are
    // one propeller there.
    QCOMPARE(result.export_propellers_dropped, std::size_t(3));
    // The run file and the export rows of ww_turbo are brought together in one entry. Its 2 export
    // rows are counted here and are not among the 11 dropped above.
    QCOMPARE(result.no_size.size(), std::size_t(1));
    QCOMPARE(result.no_size[0].stem, std::string("ww_turbo"));
    QCOMPARE(result.no_size[0].run_files, std::size_t(1));
    QCOMPARE(result.no_size[0].export_rows, std::size_t(2));

    const QString report = QString::fromStdString(quorrin::uiuc::report_text(result));
    QVERIFY2(report.contains("\nww_turbo: no size in the name; skipped (1 run file and 2 export "
                             "rows listed under another propeller's size)\n"),
             qPrintable(report));
    QVERIFY2(report.contains("\nused the run files where a volume export describes the same "
                             "propeller: dropped 11 export rows of 3 propellers\n"),
             qPrintable(report));
    const QString verbose = QString::fromStdString(quorrin::uiuc::report_text(result, true));
    QVERIFY2(verbose.contains("another propeller's size): ww 7x6\n"), qPrintable(verbose));
}

// The sample folder's report counts each skipped file once, under what it is.
void tst_import_uiuc::sample_report_is_consistent() {
    const auto result = quorrin::uiuc::import_uiuc({kData});
    const auto& s = result.sources[0];
    // The two strays are notes.txt in the sample folder and readme.txt in the preamble folder.
    // variant_run.txt is not one of them: its content is a run table, so it is listed separately.
    QCOMPARE(s.strays.size(), std::size_t(2));
    QCOMPARE(s.unnamed_runs.size(), std::size_t(1));
    QCOMPARE(fs::path(s.unnamed_runs[0]).filename().string(), std::string("variant_run.txt"));
    const QString report = QString::fromStdString(quorrin::uiuc::report_text(result));
    QVERIFY2(report.contains("2 files of no known layout, 1 run table under a name that gives no "
                             "propeller, 1 run file without usable size"),
             qPrintable(report));
    QVERIFY2(report.contains("variant_run.txt: a run table under a name that gives no propeller"),
             qPrintable(report));
    // The phrase comes once, in the summary, while each of the two strays has a line of its own. A
    // higher count would mean that the run table without a usable name is reported as a stray too.
    QCOMPARE(report.count("no known layout"), 1);
    QCOMPARE(report.count("not a UIUC data file"), 2);
}

// Importing the whole shared tree (run files and every volume export) gives the entries of
// the run files and volume 3 alone, and each entry of a run file has exactly the points of
// its own run files.
void tst_import_uiuc::shared_tree_matches_its_run_files() {
    const fs::path raw = fs::path(QUORRIN_SHARED_DIR) / "data/uiuc/raw";
    const fs::path runs = raw / "uiuc-propdb-vol1-2__liamcollins_python-projects/UIUC-propDB";
    const fs::path volume3 =
        raw / "uiuc-vol1-3-csv__Piotrek2133_Drone-Propellers-Optimizer/volume3_exp.csv";
    if (!fs::is_directory(runs) || !fs::exists(volume3)) {
        QSKIP("the shared UIUC data is not present");
    }
    const auto whole = quorrin::uiuc::import_uiuc({raw});
    const auto own = quorrin::uiuc::import_uiuc({runs, volume3});
    // The whole tree holds further volume exports that describe propellers of the run files again.
    // Equal labels, rows and values show that these add nothing and change nothing.
    QCOMPARE(whole.labels, own.labels);
    QCOMPARE(quorrin::prop_names(whole.tables), quorrin::prop_names(own.tables));
    QCOMPARE(whole.tables.STARTNUM.values, own.tables.STARTNUM.values);
    QCOMPARE(whole.tables.V.values, own.tables.V.values);
    QCOMPARE(whole.tables.RPM.values, own.tables.RPM.values);
    QCOMPARE(whole.tables.HP.values, own.tables.HP.values);
    QCOMPARE(whole.tables.EFF.values, own.tables.EFF.values);
    QCOMPARE(whole.no_size.size(), std::size_t(2));
    for (const auto& n : whole.no_size) {
        QVERIFY2(n.stem == "pl_triturbo" || n.stem == "union_u80", n.stem.c_str());
        // Both halves are needed: run files without a size, and export rows that were recognised
        // as belonging to them although the export lists a size.
        QVERIFY(n.run_files >= 3 && n.export_rows > 0);
    }
    QVERIFY(whole.export_rows_dropped > 0);

    // Each run file's points, as the importer keeps them (J > 0, eta > 0, exact repeats
    // once), by the label of its propeller.
    struct Point {
        // The order covers all five values, so the set drops exact repeats alone. Two points that
        // differ just in CT remain two, although CT does not reach the table, and each then needs
        // a row of its own.
        double rpm, J, CT, CP, eta;
        bool operator<(const Point& o) const {
            return std::tie(rpm, J, CT, CP, eta) < std::tie(o.rpm, o.J, o.CT, o.CP, o.eta);
        }
    };
    std::map<std::string, std::pair<double, std::set<Point>>> files;  // label: D, points
    for (const auto& entry : fs::recursive_directory_iterator(runs)) {
        const FileName name = quorrin::uiuc::parse_file_name(entry.path().filename().string());
        // Two filters as in the importer, first the name and below the content, since a static
        // table can stand under a run file's name.
        if (name.kind != FileName::Kind::Run) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (quorrin::uiuc::text_kind(text) != quorrin::uiuc::TextKind::Run) {
            continue;
        }
        const auto parsed = quorrin::uiuc::parse_run_file(text, entry.path().string());
        // The measured mean goes before the RPM of the name, the rule that
        // preamble_and_stray_files checks.
        const double rpm = parsed.rpm_average.value_or(name.rpm);
        // The binding refers to the map entry, which is created at the first file of a propeller;
        // later files of that propeller add to the same set, whatever their RPM.
        auto& [d_m, points] = files[name.propeller.label()];
        d_m = name.propeller.diameter_m;
        for (const auto& p : parsed.points) {
            if (p.J > 0 && p.eta > 0) {
                points.insert({rpm, p.J, p.CT, p.CP, p.eta});
            }
        }
    }
    // Guards the loop below, which would pass without checking anything if no run file had been
    // recognised.
    QVERIFY(files.size() > 190);
    const quorrin::PropTables& t = whole.tables;
    for (const auto& [label, file] : files) {
        const auto it = std::find(whole.labels.begin(), whole.labels.end(), label);
        QVERIFY2(it != whole.labels.end(), label.c_str());
        const auto k = static_cast<std::size_t>(it - whole.labels.begin());
        const auto first = static_cast<std::size_t>(t.STARTNUM.values[k]) - 1;
        const auto last = static_cast<std::size_t>(t.ENDNUM.values[k]);
        // Equal numbers here, and a separate row for each point in the loop below, together mean
        // that the two sides match one to one with nothing left over.
        QVERIFY2(last - first == file.second.size(), label.c_str());
        std::vector<bool> used(last - first, false);
        for (const Point& p : file.second) {
            bool found = false;
            for (std::size_t r = first; r < last && !found; ++r) {
                // RPM and efficiency are carried over unchanged and compared exactly. V and HP are
                // worked out again from J and CP with the exact diameter, so they are allowed a
                // relative difference of 1e-12.
                if (!used[r - first] && t.RPM.values[r] == p.rpm && t.EFF.values[r] == p.eta &&
                    close(t.V.values[r], v_mph(p.J, p.rpm, file.first), 1e-12) &&
                    close(t.HP.values[r], hp(p.CP, p.rpm, file.first), 1e-12)) {
                    used[r - first] = found = true;
                }
            }
            QVERIFY2(found, label.c_str());
        }
    }
}

// Two runs of one speed that disagree: a warning in the import's report and in check;
// with --strict an error of the import, which then writes nothing, and a failed check.
void tst_import_uiuc::data_warnings_and_strict() {
    const QString in =
        QString::fromStdString((fs::path(QUORRIN_TEST_DATA_DIR) / "uiuc_disagree").string());
    QTemporaryDir dir;
    const QString out = dir.filePath("props.xlsx");
    int code = 0;
    QString err;
    run_tool({"import", "uiuc", in, "-o", out}, code, &err);
    QCOMPARE(code, 0);
    // 5000 and 5010 RPM lie well within 2.5 % of each other, so they count as one speed and their
    // thrust coefficients can be compared at the same J.
    const QString line =
        "propeller 1 (8 X 6 dd): the runs at 5000 and 5010 RPM (point rows 1 "
        "to 6) give CT 0.0738 and 0.0660 at J 0.450, 10.5 % apart";
    QVERIFY2(err.contains("\nwarning: " + line), qPrintable(err));
    // Without --strict the warning does not hold up the import: the last line of the report says
    // that the book was written.
    QVERIFY2(err.endsWith("wrote " + out + "\n"), qPrintable(err));

    // No err is passed here, since the finding is looked for in the JSON on standard output. A
    // warning alone leaves the status at 0.
    QString report = run_tool({"check", out, "--json"}, code);
    QCOMPARE(code, 0);
    QVERIFY2(report.contains("\"kind\": \"runs-disagree\""), qPrintable(report));
    // First and last point row, counted from 1 as in the warning's "rows 1 to 6". The line breaks
    // and indentation are part of what is compared.
    QVERIFY2(report.contains("\"rows\": [\n        1,\n        6\n      ]"), qPrintable(report));
    run_tool({"check", out, "--strict"}, code);
    QCOMPARE(code, 1);

    // Removed for the last check of this test, which has to show that the strict import did not
    // write the book.
    QFile::remove(out);
    run_tool({"import", "uiuc", in, "-o", out, "--strict"}, code, &err);
    QCOMPARE(code, 1);
    // The same sentence as before, now as an error: --strict changes the weight of the finding and
    // not its wording.
    QVERIFY2(err.contains("\nerror: " + line), qPrintable(err));
    QVERIFY2(err.contains("1 data check warning (errors under --strict); nothing written"),
             qPrintable(err));
    QVERIFY(!QFile::exists(out));
}

// Supplies a main with a QCoreApplication, enough for running the tool as a process and free of
// any need for a display.
QTEST_GUILESS_MAIN(tst_import_uiuc)
#include "tst_import_uiuc.moc"
