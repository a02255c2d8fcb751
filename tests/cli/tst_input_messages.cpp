// Faults of an input, given to the tool: each is told against the input at fault (its file
// and line, or the option), never against the output being made, ends the command with its
// exit status, and leaves every file as it was: the inputs, an earlier output, no temporary
// file left behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "check_books.h"
#include "core/catalogue/writer.h"
#include "tool_run.h"

namespace {

// Files to lay out before a run: raw names (a name need not be UTF-8) to their bytes.
using Files = QMap<QByteArray, QByteArray>;

// Every file below root (hidden ones too) with a hash of its bytes.
QMap<QString, QByteArray> tree(const QString& root) {
    // The map is keyed by path, so two snapshots compare equal whatever order the file system
    // lists its entries in. Folders are not entries: an empty folder that appears or goes makes no
    // difference.
    QMap<QString, QByteArray> out;
    // Hidden files must be listed because the tool's temporary files have names that start with a
    // dot, such as ".PROP_DATA.xlsx.quorrin-Ab3dE9"; without the flag a leftover would go
    // unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A file that cannot be opened gets no entry, so losing the right to read a file between
        // two snapshots shows as a difference.
        if (f.open(QIODevice::ReadOnly)) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&f);
            // Paths are taken relative to root, which lets a caller look up or remove one file by
            // its plain name, as message_table does with "o.xlsx".
            out.insert(QDir(root).relativeFilePath(path), hash.result());
        }
    }
    return out;
}

// Creates or replaces one file through the POSIX calls, since a QString path could not carry a
// name with bytes such as 0xFF unchanged. The folder must exist already; any failure gives false.
bool write_raw(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // A write that stores fewer bytes than asked counts as a failure, so no test runs on a
    // truncated input.
    const bool whole =
        ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
    // The close stands first in the condition so that the descriptor is released even after a
    // short write; the other way round, && would skip it.
    return ::close(fd) == 0 && whole;
}

// A maker's performance table of one block at 1000 RPM, of the layout's own columns.
QByteArray apc_table(const QByteArray& size, const QByteArray& rpm = "1000",
                     const QByteArray& row =
                         "    1.10    0.1250    0.2900    0.1110    0.0479  "
                         "   0.0002     0.0154     0.039       0.2     0.002 "
                         "    0.175     87.50    0.04     5100    0.0000") {
    return "         " + size + " (PER3_x.dat)\n\n         PROP RPM =       " + rpm +
           "\n\n   V          J           Pe          Ct          Cp         PWR        Torque   "
           "  Thrust     PWR       Torque     Thrust    THR/PWR     Mach     Reyn     FOM\n"
           "  (mph)     (Adv_Ratio)     -           -           -         (Hp)      (In-Lbf)    "
           "(Lbf)      (W)        (N-m)       (N)       (g/W)       -        -       -\n\n" +
           row +
           "\n    2.20    0.2500    0.5400    0.0980    0.0453     0.0002     0.0146     "
           "0.035       0.2     0.002     0.154     80.00    0.04     5200    0.0000\n";
}

// A performance table of the fewest columns the layout needs, one point a row, each point
// its own (the airspeed counts up in hundredths): rows points from line 5 on.
QByteArray small_apc_table(const QByteArray& size, std::size_t rows) {
    QByteArray out = size + "\nPROP RPM = 1000\nV J Pe PWR\n(mph) (Adv_Ratio) - (W)\n";
    // The tables can have as many rows as a catalogue sheet holds, so the space is set aside once
    // instead of growing step by step; 20 bytes cover a row whose airspeed takes up to 8
    // characters.
    out.reserve(static_cast<qsizetype>(rows * 20 + 100));
    for (std::size_t i = 1; i <= rows; ++i) {
        // The airspeed is put together from integers, which keeps it exact. For i = 105 the parts
        // are 1 and 5, and the padding makes "1.05"; without it the text would be "1.5", the same
        // speed as i = 150 gives.
        out += QByteArray::number(static_cast<qulonglong>(i / 100)) + '.' +
               QByteArray::number(static_cast<qulonglong>(i % 100)).rightJustified(2, '0') +
               " 0.1 0.5 10\n";
    }
    return out;
}

// A UIUC run file of rows distinct points after its header line.
QByteArray run_file(std::size_t rows) {
    QByteArray out = "J CT CP eta\n";
    out.reserve(static_cast<qsizetype>(rows * 30 + 20));
    for (std::size_t i = 1; i <= rows; ++i) {
        // Seven decimals hold a step of 1e-7 exactly as text, so every row has its own J: row 1
        // gives 0.0000001 and row 250 gives 0.0000250. The other columns can then stay the same.
        out += QByteArray::number(static_cast<double>(i) / 1e7, 'f', 7) + " 0.09 0.05 0.36\n";
    }
    return out;
}

// Turns UTF-8 text into the bytes of a UTF-16 file, for the rows that expect the encoding to be
// named in the message.
QByteArray utf16(const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8);
    // FF FE is the byte order mark for low byte first. The code units after it are copied in the
    // machine's own order, so mark and text agree on a little-endian host.
    QByteArray out("\xFF\xFE", 2);
    // QString counts 16-bit units, hence two bytes for each; size() alone would cut the text in
    // half.
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

// There is no Propeller column here, so a command that reads this table has to give the size with
// --diameter and --pitch.
const QByteArray stand_csv =
    "Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n15,6000,8,0.3\n16,6000,7,0.3\n";

}  // namespace

// Lets Qt Test carry Files in a data column. The alias is needed as well: written out, the comma
// in QMap<QByteArray, QByteArray> would split the macro's argument in two.
Q_DECLARE_METATYPE(Files)

class tst_input_messages : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    // Qt Test pairs the slots by name: the one ending in _data runs first and fills the table,
    // then its partner runs once for each row. Renaming one without the other breaks the pair.
    void message_table_data();
    void message_table();
    void control_characters_in_names_data();
    void control_characters_in_names();
    void killed_installs_leave_nothing_behind();

  private:
    // Holds the private tree with the tool for the whole run and is removed with the test object.
    QTemporaryDir dir_;
    QString prefix_;
    // Gives a usable path only after initTestCase has set prefix_ and laid out the tree.
    QString tool() const { return prefix_ + "/bin/quorrin-catalogue"; }
};

void tst_input_messages::initTestCase() {
    QVERIFY(dir_.isValid());
    prefix_ = dir_.filePath("prefix");
    // An empty result is taken as failure. Qt Test then runs none of the test functions, so they
    // need no check of their own that the tool is there.
    QVERIFY(!program_in_tree(QUORRIN_CATALOGUE_EXE, prefix_,
                             QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx")
                 .isEmpty());
}

// Each row: the files, the command line after the program (run by sh, so that printf can
// give bytes that are not UTF-8: "$(printf 'r\376.csv')"), the exit status and what the
// message says, led by the input it names ('|' between parts that stand apart in it). An
// earlier o.xlsx stands in the folder.
void tst_input_messages::message_table_data() {
    // The column names and types must match the QFETCH lines of message_table; a mismatch shows
    // only when the test runs.
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");

    const QByteArray good = apc_table("10.5x4.5");
    // The efficiencies agree with J * CT / CP, so the file is sound in itself: 0.2 * 0.09 / 0.05 =
    // 0.36 and 0.4 * 0.07 / 0.048 = 0.583. Rows that put lines in front of it test those lines and
    // nothing else.
    const QByteArray run = "J CT CP eta\n0.2 0.09 0.05 0.36\n0.4 0.07 0.048 0.583\n";
    // The limit as text for the expected messages, taken from the program's own constant so that
    // the rows follow it when it changes.
    const QByteArray rows = QByteArray::number(static_cast<qulonglong>(quorrin::max_value_rows));

    // Values beyond any measurement, at their line, in the maker's tables as in UIUC files.
    QTest::newRow("apc: V of 1.7e308 mph")
        << Files{{"t.dat", apc_table("10.5x4.5", "1000",
                                     "    1.7e308    0.1250    0.2900    0.1110    0.0479     "
                                     "0.0002     0.0154     0.039       0.2     0.002     0.175  "
                                     "   87.50    0.04     5100    0.0000")}}
        << "import apc t.dat -o o.xlsx" << 1
        << QByteArray(
               "t.dat:8: column V: \"1.7e308\" is beyond any measured value (at most "
               "1000000 in size)");
    // The expected text may stop short of the whole message: message_table compares the start of
    // the error output for a failing command.
    QTest::newRow("apc: RPM of 1e308")
        << Files{{"t.dat", apc_table("10.5x4.5", "1e308")}} << "import apc t.dat -o o.xlsx" << 1
        << QByteArray("t.dat:3: the block's RPM: \"1e308\" is beyond any measured value");
    QTest::newRow("apc: a diameter of 1e7 inches")
        << Files{{"t.dat", apc_table("10000000x4.5")}} << "import apc t.dat -o o.xlsx" << 1
        << QByteArray(
               "t.dat:1: the size word \"10000000x4.5\" gives a size beyond any measured "
               "value (at most 1000000 in size)");
    QTest::newRow("uiuc: eta of 1e300")
        << Files{{"abc_10x7_0001xx_4000.txt", "J CT CP eta\n0.2 0.09 0.05 1e300\n"}}
        << "import uiuc abc_10x7_0001xx_4000.txt -o o.xlsx" << 1
        << QByteArray(
               "abc_10x7_0001xx_4000.txt:2: column eta: \"1e300\" is beyond any measured "
               "value (at most 1000000 in size)");

    // A stand's and an exported table's values, held to one bound per quantity after their
    // unit: a value just past a bound is refused at its line, a real one in a small unit
    // whose number is large is read.
    const QByteArray head = "Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n";
    // Size options for the tables that name no propeller; the loop below leaves them out for a
    // table that has the column.
    const QString sized = " --diameter 12 --pitch 6";
    // A message with status 0 is a warning that must be there (a rotor 100 m across is
    // doubtful, yet no value beyond a measurement).
    const struct {
        const char* name;
        QByteArray csv;
        const char* message;
        // Refusal is the usual outcome, so a row states its status only when the table must be
        // read: 0 then makes message the warning to look for.
        int status = 1;
    } stand_rows[] = {
        {"airspeed 1000.001 m/s", head + "15,6000,8,0.3\n1000.001,6000,8,0.3\n",
         "s.csv:3: column \"Airspeed (m/s)\": \"1000.001\" is beyond any measured value (at "
         "most 1000 m/s in size)"},
        {"airspeed 3601 km/h", "Airspeed (km/h),RPM,Thrust (N),Torque (N·m)\n3601,6000,8,0.3\n",
         "s.csv:2: column \"Airspeed (km/h)\": \"3601\" is beyond any measured value (at most "
         "1000 m/s in size)"},
        {"rotation 1000001 RPM", head + "15,1000001,8,0.3\n",
         "s.csv:2: column \"RPM\": \"1000001\" is beyond any measured value (at most 1000000 "
         "RPM in size)"},
        {"rotation 16667 rev/s",
         "Airspeed (m/s),RPM (rev/s),Thrust (N),Torque (N·m)\n15,16667,8,0.3\n",
         "s.csv:2: column \"RPM (rev/s)\": \"16667\" is beyond any measured value (at most "
         "1000000 RPM in size)"},
        {"thrust 10197163 kgf",
         "Airspeed (m/s),RPM,Thrust (kgf),Torque (N·m)\n15,6000,10197163,0.3\n",
         "s.csv:2: column \"Thrust (kgf)\": \"10197163\" is beyond any measured value (at most "
         "100000000 N in size)"},
        {"static thrust 100000001 N", "RPM,Thrust (N),Torque (N·m)\n6000,100000001,0.3\n",
         "s.csv:2: column \"Thrust (N)\": \"100000001\" is beyond any measured value (at most "
         "100000000 N in size)"},
        {"torque 100000001 N·m", head + "15,6000,8,100000001\n",
         "s.csv:2: column \"Torque (N·m)\": \"100000001\" is beyond any measured value (at most "
         "100000000 N·m in size)"},
        {"shaft power 1000001 kW",
         "Airspeed (m/s),RPM,Thrust (N),Shaft power (kW)\n15,6000,8,1000001\n",
         "s.csv:2: column \"Shaft power (kW)\": \"1000001\" is beyond any measured value (at "
         "most 1000000000 W in size)"},
        {"a propeller of 3938 inches",
         "Propeller,Airspeed (m/s),RPM,Thrust (N),Torque (N·m)\n12x6,15,6000,8,0.3\n"
         "3938x6,15,6000,8,0.3\n",
         "s.csv:3: column \"Propeller\": \"3938x6\" is beyond any measured value (at most 100 m "
         "in size)"},
        {"density 100001 kg/m3",
         "Airspeed (m/s),RPM,Thrust (N),Torque (N·m),Density (kg/m3)\n"
         "15,6000,8,0.3,100001\n",
         "s.csv:2: column \"Density (kg/m3)\": \"100001\" is beyond any measured value (at most "
         "100000 kg/m^3 in size)"},
        {"temperature 9741 °C",
         "Airspeed (m/s),RPM,Thrust (N),Torque (N·m),Temperature (C),Pressure (Pa)\n"
         "15,6000,8,0.3,9741,101325\n",
         "s.csv:2: column \"Temperature (C)\": \"9741\" is beyond any measured value (at most "
         "10000 K in size)"},
        // A turboprop's thrust in grams-force and its power in watts, a rotor 3937 inches
        // (99.9998 m) across: numbers above a million, values within their bounds.
        {"large real values read",
         "Propeller,Airspeed (m/s),RPM,Thrust (gf),Shaft power (W)\n"
         "3937x6,150,1000,3000000,5000000\n3937x6,160,1000,2900000,5100000\n",
         "diameter 3937.00 in is above 100 in", 0},
    };
    // The bounds hold after conversion, and the values sit just past them: 3601 km/h is 1000.28
    // m/s, 16667 rev/s is 1000020 RPM, 10197163 kgf is about 100000009 N, and 3938 inches is
    // 100.025 m. Temperature is judged in kelvin: 9741 °C is 10014.15 K, above 10000. Changing a
    // bound means choosing these values again.
    for (const auto& row : stand_rows) {
        // A table that starts with a Propeller column brings its own sizes, such as 12x6; every
        // other one, the static table included, needs them from the options.
        const QString command =
            QString("import csv s.csv -o o.xlsx") + (row.csv.startsWith("Propeller,") ? "" : sized);
        QTest::addRow("csv: stand %s", row.name)
            << Files{{"s.csv", row.csv}} << command << row.status << QByteArray(row.message);
    }

    // The options that stand for a column, held to the same bounds.
    QTest::newRow("csv: --diameter 3938")
        << Files{{"s.csv", stand_csv}} << "import csv s.csv -o o.xlsx --diameter 3938 --pitch 6"
        << 1
        << QByteArray("--diameter: \"3938\" is beyond any measured value (at most 100 m in size)");
    // The number would pass a plain limit of 1000000 in size, but as inches it is 25400 m, so this
    // row fails if the option is held to the unitless bound.
    QTest::newRow("csv: --diameter of a million inches")
        << Files{{"s.csv", stand_csv}}
        << "import csv s.csv -o o.xlsx --diameter 1000000 --pitch 6" << 1
        << QByteArray("--diameter: \"1000000\" is beyond any measured value");
    // 3937 * 0.0254 = 99.9998 m, just under the 100 m at which 3938 is refused. The value is
    // accepted with a warning, so the status is 0.
    QTest::newRow("csv: --diameter 3937, within the bound")
        << Files{{"s.csv", stand_csv}} << "import csv s.csv -o o.xlsx --diameter 3937 --pitch 6"
        << 0 << QByteArray("diameter 3937.00 in is above 100 in");
    QTest::newRow("csv: --density 100001")
        << Files{{"s.csv", stand_csv}}
        << "import csv s.csv -o o.xlsx --diameter 10 --pitch 5 --density 100001" << 1
        << QByteArray(
               "--density: \"100001\" is beyond any measured value (at most 100000 kg/m^3 in "
               "size)");

    const QByteArray propellers =
        "index,name,diameter,pitch,first_point,last_point,source\n1,,10,\"5\",1,2,\n";
    const QByteArray points_head = "row,v_mph,rpm,hp,eff\n";
    // The first column refers to a propeller by its index, which is why each static row begins
    // with 1.
    const QByteArray static_head = "propeller,rpm,thrust,power\n";
    const struct {
        const char* name;
        QByteArray propellers;
        QByteArray points;
        // An empty text means the case has no static table at all, neither as a file nor on the
        // command line.
        QByteArray statics;
        const char* message;
        int status = 1;
    } exported_rows[] = {
        {"v_mph 2237", propellers, points_head + "1,10,5000,0.1,0.5\n2,2237,5000,0.12,0.6\n", "",
         "points.csv:3: column \"v_mph\": \"2237\" is beyond any measured value (at most 1000 "
         "m/s in size)"},
        {"rpm 1000001", propellers, points_head + "1,10,1000001,0.1,0.5\n2,20,5000,0.12,0.6\n", "",
         "points.csv:2: column \"rpm\": \"1000001\" is beyond any measured value (at most "
         "1000000 RPM in size)"},
        {"hp 1341022", propellers, points_head + "1,10,5000,1341022,0.5\n2,20,5000,0.12,0.6\n", "",
         "points.csv:2: column \"hp\": \"1341022\" is beyond any measured value (at most "
         "1000000000 W in size)"},
        {"eff 1000001", propellers, points_head + "1,10,5000,0.1,1000001\n2,20,5000,0.12,0.6\n", "",
         "points.csv:2: column \"eff\": \"1000001\" is beyond any measured value (at most "
         "1000000 in size)"},
        {"diameter 3938",
         "index,name,diameter,pitch,first_point,last_point,source\n1,,3938,\"5\",1,2,\n",
         points_head + "1,10,5000,0.1,0.5\n2,20,5000,0.12,0.6\n", "",
         "propellers.csv:2: column \"diameter\": \"3938\" is beyond any measured value (at most "
         "100 m in size)"},
        {"static rpm 1000001", propellers, points_head + "1,10,5000,0.1,0.5\n2,20,5000,0.12,0.6\n",
         static_head + "1,1000001,5,100\n",
         "static.csv:2: column \"rpm\": \"1000001\" is beyond any measured value (at most "
         "1000000 RPM in size)"},
        {"static thrust 100000001", propellers,
         points_head + "1,10,5000,0.1,0.5\n2,20,5000,0.12,0.6\n",
         static_head + "1,5000,100000001,100\n",
         "static.csv:2: column \"thrust\": \"100000001\" is beyond any measured value (at most "
         "100000000 N in size)"},
        {"static power 1000000001", propellers,
         points_head + "1,10,5000,0.1,0.5\n2,20,5000,0.12,0.6\n",
         static_head + "1,5000,5,1000000001\n",
         "static.csv:2: column \"power\": \"1000000001\" is beyond any measured value (at most "
         "1000000000 W in size)"},
        // A turboprop's 6000 hp at 2236 mph (999.6 m/s), 4 MW static: within the bounds.
        {"large real values read",
         "index,name,diameter,pitch,first_point,last_point,source\n1,,3937,\"5\",1,2,\n",
         points_head + "1,300,1000,6000,0.8\n2,2236,1000,6100,0.85\n",
         static_head + "1,1000,90000,4000000\n1,1100,95000,4200000\n",
         "diameter 3937.00 in is above 100 in", 0},
    };
    // The airspeed pair shows how near the bound the cases lie: 2237 mph is 1000.03 m/s and is
    // refused, 2236 mph is 999.58 m/s and is read.
    for (const auto& row : exported_rows) {
        Files files{{"propellers.csv", row.propellers}, {"points.csv", row.points}};
        QString command = "import csv propellers.csv points.csv -o o.xlsx";
        // The file and its place in the command are added together; naming a file that was not
        // laid out would give a different error from the one under test.
        if (!row.statics.isEmpty()) {
            files.insert("static.csv", row.statics);
            command = "import csv propellers.csv points.csv static.csv -o o.xlsx";
        }
        QTest::addRow("csv: exported %s", row.name)
            << files << command << row.status << QByteArray(row.message);
    }

    // The sheet's row limit, at the input line that passes it, counting the files before.
    QTest::newRow("apc: the row limit passed in the second file")
        << Files{{"rows", {}},
                 {"rows/a.dat", small_apc_table("10x5", quorrin::max_value_rows)},
                 {"rows/b.dat", small_apc_table("11x6", 1)}}
        << "import apc rows -o o.xlsx" << 1
        << "rows/b.dat:5: more points than a catalogue sheet holds (" + rows + ")";
    QTest::newRow("uiuc: the row limit passed within a run file")
        << Files{{"abc_10x7_0001xx_4000.txt", run_file(quorrin::max_value_rows + 1)}}
        << "import uiuc abc_10x7_0001xx_4000.txt -o o.xlsx" << 1
        << "abc_10x7_0001xx_4000.txt:" +
               QByteArray::number(static_cast<qulonglong>(quorrin::max_value_rows + 2)) +
               ": more points than a catalogue sheet holds (" + rows + ")";

    // Texts that would become catalogue text, refused at the input.
    QTest::newRow("apc: a file name that is not UTF-8, found in a folder")
        << Files{{"d", {}}, {"d/bad\xff.dat", good}} << "import apc d -o o.xlsx" << 1
        << QByteArray("d/bad\xff.dat: the file's name is not UTF-8 text");
    // The doubled backslash leaves \376 for printf, which is octal for the byte 0xFE, the same
    // byte as in the key of the file. The shell has to make it, since the command itself is a
    // QString.
    QTest::newRow("csv: a file name that is not UTF-8")
        << Files{{"r\xfe.csv", stand_csv}}
        << "import csv \"$(printf 'r\\376.csv')\" -o o.xlsx --diameter 10 --pitch 5" << 1
        << QByteArray("r\xfe.csv: the file's name is not UTF-8 text");
    // "10.5x4.5" has 8 characters, and with 40000 more the word has 40008. The '|' in the expected
    // text stands for the part of the word that is not compared.
    QTest::newRow("apc: a size word of 40,008 characters")
        << Files{{"t.dat", apc_table("10.5x4.5" + QByteArray(40000, 'E'))}}
        << "import apc t.dat -o o.xlsx" << 1
        << QByteArray(
               "t.dat:1: the size word \"10.5x4.5EEE|(40008 bytes) is 40008 characters "
               "long, more than 1000");
    // The shell passes '' on as an argument of no characters, so the option does have a value and
    // it is the value that is refused.
    QTest::newRow("csv: --pitch ''")
        << Files{{"r.csv", stand_csv}} << "import csv r.csv -o o.xlsx --diameter 10 --pitch ''" << 1
        << QByteArray("--pitch: the pitch text is empty");
    // Octal 377 is the byte 0xFF, which cannot occur in UTF-8. Nothing comes before it, so the
    // readable text quoted in the message is empty.
    QTest::newRow("csv: --pitch of a byte that is not UTF-8")
        << Files{{"r.csv", stand_csv}}
        << "import csv r.csv -o o.xlsx --diameter 10 --pitch \"$(printf '\\377')\"" << 1
        << QByteArray("--pitch: the text \"\" is followed by bytes that are not UTF-8");
    // printf turns \033 into the byte 0x1B, the escape character, which the message names by its
    // code point, U+001B.
    QTest::newRow("csv: --pitch with an escape sequence")
        << Files{{"r.csv", stand_csv}}
        << "import csv r.csv -o o.xlsx --diameter 10 --pitch \"$(printf '5\\033[31m')\"" << 1
        << QByteArray("--pitch: the text \"5\x1b[31m\" holds the character U+001B");

    // Files in another encoding and folders of no table, named.
    QTest::newRow("apc: a UTF-16 table")
        << Files{{"u.dat", utf16(good)}} << "import apc u.dat -o o.xlsx" << 1
        << QByteArray("u.dat:1: the text is UTF-16");
    // Neither file can be used, and the message gives the reason for each, in the order of their
    // names.
    QTest::newRow("apc: a folder of no table")
        << Files{{"d", {}}, {"d/a.txt", "notes\n"}, {"d/u.dat", utf16(good)}}
        << "import apc d -o o.xlsx" << 1
        << QByteArray(
               "d: no performance table found in the folder; skipped d/a.txt: not a "
               "performance table (a size such as 10.5x4.5 on line 1 and \"PROP RPM =\" "
               "lines); d/u.dat: UTF-16 text");
    // The same content as in the folder row, but named directly: the message is then led by the
    // file and not by a folder.
    QTest::newRow("apc: a file that is no table")
        << Files{{"a.txt", "notes\n"}} << "import apc a.txt -o o.xlsx" << 1
        << QByteArray(
               "a.txt: no point left to import: no performance table among the inputs; "
               "skipped a.txt: not a performance table");
    QTest::newRow("uiuc: a UTF-16 run file")
        << Files{{"abc_10x7_0001xx_4000.txt", utf16(run)}}
        << "import uiuc abc_10x7_0001xx_4000.txt -o o.xlsx" << 1
        << QByteArray("abc_10x7_0001xx_4000.txt:1: the text is UTF-16");
    QTest::newRow("uiuc: a folder of a UTF-16 text and notes")
        << Files{{"d", {}}, {"d/notes.txt", utf16("J CT CP eta\n")}, {"d/readme.txt", "hi\n"}}
        << "import uiuc d -o o.xlsx" << 1
        << QByteArray(
               "d: no UIUC run files, static files or volume exports found; skipped "
               "d/notes.txt: UTF-16 text");

    // The RPM average lines of a run file.
    QTest::newRow("uiuc: two RPM average lines")
        << Files{{"abc_10x7_0001xx_3000.txt", "RPM average = 3030\nRPM average = 3040\n" + run}}
        << "import uiuc abc_10x7_0001xx_3000.txt -o o.xlsx" << 1
        << QByteArray(
               "abc_10x7_0001xx_3000.txt:2: a second \"RPM average\" line (the first is "
               "line 1)");
    // The file's name gives 3000 RPM, so 10 % allows 2700 to 3300, and 303000 is far outside. With
    // --strict this is an error, and the next row runs the same file without the option.
    QTest::newRow("uiuc: an RPM average 100 times the name's, --strict")
        << Files{{"abc_10x7_0001xx_3000.txt", "RPM average = 303000\n" + run}}
        << "import uiuc --strict abc_10x7_0001xx_3000.txt -o o.xlsx" << 1
        << QByteArray(
               "abc_10x7_0001xx_3000.txt:1: the RPM average 303000 is more than 10 % "
               "from the RPM 3000 of the file's name (--strict)");
    // The command succeeds, so the text is looked for anywhere in the error output instead of at
    // its start.
    QTest::newRow("uiuc: an RPM average 100 times the name's, a warning")
        << Files{{"abc_10x7_0001xx_3000.txt", "RPM average = 303000\n" + run}}
        << "import uiuc abc_10x7_0001xx_3000.txt -o o.xlsx" << 0
        << QByteArray(
               "  warning: abc_10x7_0001xx_3000.txt:1: the RPM average 303000 is more "
               "than 10 % from the RPM 3000 of the file's name; the average is used");
    // 3270 is 270 above 3000, or 9 %, inside the tolerance. With status 0 an empty message demands
    // that no warning is printed.
    QTest::newRow("uiuc: an RPM average 9 % off, no word")
        << Files{{"abc_10x7_0001xx_3000.txt", "RPM average = 3270\n" + run}}
        << "import uiuc abc_10x7_0001xx_3000.txt -o o.xlsx" << 0 << QByteArray();

    // A mission file: the motor list's header and number rules, its messages at file:line.
    const QByteArray mission_header = "phase,duration,thrust,velocity\n";
    // Shared by the mission rows; it writes no workbook, so the inputs must come out unchanged
    // even where the command succeeds.
    const QString mission = "rank --mission m.csv --density 1.225 --top 1";
    // Columns are counted from 1 and their names compared without regard to case, so "thrust" in
    // place 3 and "Thrust" in place 5 collide. The message quotes each as it was written.
    QTest::newRow("mission: a column named twice")
        << Files{{"m.csv", "phase,duration,thrust,velocity,Thrust\nclimb,60,8,14,9\n"}} << mission
        << 1
        << QByteArray(
               "m.csv:1: columns 3 (\"thrust\") and 5 (\"Thrust\") both name the column "
               "\"thrust\"; keep one");
    // 6e1 would be 60, a fair duration, but the exponent form is refused as such.
    QTest::newRow("mission: an exponent")
        << Files{{"m.csv", mission_header + "climb,6e1,8,14\n"}} << mission << 1
        << QByteArray("m.csv:2: duration \"6e1\" is not a number");
    QTest::newRow("mission: beyond the largest magnitude")
        << Files{{"m.csv", mission_header + "climb,60,8,14\ncruise,9999999999999999,3,18\n"}}
        << mission << 1
        << QByteArray(
               "m.csv:3: duration \"9999999999999999\" is beyond the largest accepted "
               "magnitude, 1e15");
    QTest::newRow("mission: an escape sequence in a phase name")
        << Files{{"m.csv", mission_header + "cl\x1b[2Jimb,60,8,14\n"}} << mission << 1
        << QByteArray("m.csv:2: the phase name \"cl\x1b[2Jimb\" holds the character U+001B");
    QTest::newRow("mission: UTF-16") << Files{{"m.csv", utf16(mission_header + "climb,60,8,14\n")}}
                                     << mission << 1 << QByteArray("m.csv:1: the text is UTF-16");
    // The counterpart of the refused headers: the byte order mark, the blanks around the names and
    // the mixed case must all be accepted without a warning.
    QTest::newRow("mission: a header in other case and blanks, after a BOM")
        << Files{{"m.csv", "\xEF\xBB\xBF Phase , DURATION ,Thrust,VELOCITY\nclimb,60,8,14\n"}}
        << mission << 0 << QByteArray();
    // No input file is needed, because the empty name must be refused before anything is read.
    QTest::newRow("rank --mission ''") << Files{} << "rank --mission '' --density 1.225" << 1
                                       << QByteArray("--mission: an empty file name");

    // File options given the empty text.
    QTest::newRow("rank --motors ''")
        << Files{} << "rank --thrust 10 --velocity 10 --density 1.2 --motors ''" << 1
        << QByteArray("--motors: an empty file name");
    QTest::newRow("export -o ''") << Files{} << "export -o ''" << 1
                                  << QByteArray("-o: an empty file name");
    QTest::newRow("import apc -o ''") << Files{{"t.dat", good}} << "import apc t.dat -o ''" << 1
                                      << QByteArray("-o: an empty file name");
    // An empty catalogue argument names no file: never the installed catalogue in its place.
    QTest::newRow("check ''") << Files{} << "check ''" << 1
                              << QByteArray("BOOK: an empty file name; give a catalogue workbook");
    QTest::newRow("check --json ''")
        << Files{} << "check --json ''" << 1 << QByteArray("BOOK: an empty file name");
    QTest::newRow("rank ''") << Files{} << "rank '' --thrust 10 --velocity 10 --density 1.2" << 1
                             << QByteArray("BOOK: an empty file name");
    // The output folder is laid out beforehand, so the empty book name is the one fault in the
    // command.
    QTest::newRow("export ''") << Files{{"out", {}}} << "export '' -o out" << 1
                               << QByteArray("BOOK: an empty file name");
}

void tst_input_messages::message_table() {
    QFETCH(Files, files);
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    // Every row gets a folder of its own, removed at the end of the call, so no row sees the files
    // of another.
    const QTemporaryDir here;
    QVERIFY(here.isValid());
    const QByteArray root = QFile::encodeName(here.path()) + "/";
    // QMap hands out its keys in byte order, and "d" sorts before "d/a.txt". A folder is therefore
    // made before the files in it, as long as the row lists the folder too.
    for (auto it = files.begin(); it != files.end(); ++it) {
        // A null value, written {} in the table, asks for a folder. An empty text that is not null
        // would give an empty file, so the test has to be isNull and not isEmpty.
        if (it.value().isNull()) {
            QVERIFY(::mkdir((root + it.key()).constData(), 0755) == 0);
        } else {
            QVERIFY(write_raw(root + it.key(), it.value()));
        }
    }
    // Qt reads names as UTF-8, so QTemporaryDir cannot remove those that are not: these go
    // here, files before their folders.
    const auto remove_raw_names = qScopeGuard([&] {
        // Walks the sorted map backwards, which reaches the longer names below a folder before the
        // folder itself. The guard is declared after here, so it runs before the temporary folder
        // removes itself.
        for (auto it = files.end(); it != files.begin();) {
            --it;
            // Decoding puts U+FFFD in place of a bad byte, so such a name does not come back the
            // same: 0xFF returns as EF BF BD. Names that survive the round trip are left to
            // QTemporaryDir.
            if (QString::fromUtf8(it.key()).toUtf8() != it.key()) {
                ::unlink((root + it.key()).constData());
            }
        }
    });
    // Not a workbook, just bytes that are easy to tell from any book the tool writes. It must be
    // in place before the snapshot, or it would count as a change.
    QVERIFY(write_raw(root + "o.xlsx", "earlier"));
    const QMap<QString, QByteArray> before = tree(here.path());

    QProcess process;
    // The commands use relative names, and the messages are expected to repeat them as given,
    // without the path of the temporary folder.
    process.setWorkingDirectory(here.path());
    // With sh -c, the first argument after the command text becomes $0, so the tool's path needs
    // no quoting inside the command. exec replaces the shell with the tool, so the exit status
    // seen here is the tool's own.
    process.start("/bin/sh", {"-c", "exec \"$0\" " + command, tool()});
    // Two minutes allow for the rows that fill a whole catalogue sheet.
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitCode() == status, err.constData());
    // Success and failure are judged differently: a successful command may replace o.xlsx, a
    // failed one must leave it alone.
    if (status == 0) {
        QVERIFY2(message.isEmpty() ? !err.contains("warning") : err.contains(message),
                 err.constData());
        // The inputs stay; the output, where the command writes one, is the new book.
        QMap<QString, QByteArray> after = tree(here.path());
        // Commands such as rank write no book, so a changed o.xlsx is expected just where the
        // command names it as output.
        if (command.contains("-o o.xlsx")) {
            QVERIFY(after.value("o.xlsx") != before.value("o.xlsx"));
        }
        // The output is taken out of both snapshots; what remains has to be identical, which
        // catches a changed input as well as a temporary file left behind.
        after.remove("o.xlsx");
        QMap<QString, QByteArray> inputs = before;
        inputs.remove("o.xlsx");
        QCOMPARE(after, inputs);
        return;
    }
    // The message's parts, '|' between them, in order; the first leads the line.
    const QList<QByteArray> parts = message.split('|');
    // The text must open the error output, so a warning or any other line printed before it fails
    // the row.
    QVERIFY2(err.startsWith("quorrin-catalogue: " + parts.front()), err.constData());
    qsizetype at = 0;
    // A message without '|' has a single part, already compared above, and the loop then does
    // nothing.
    for (const QByteArray& part : parts.mid(1)) {
        // Each search starts where the previous part was found, so parts that appear in the wrong
        // order are not accepted. A part not found gives -1 and ends the test before the value is
        // used again.
        at = err.indexOf(part, at);
        QVERIFY2(at >= 0, err.constData());
    }
    QVERIFY2(!err.contains("o.xlsx"), err.constData());  // never the output's sheet
    // Here the earlier o.xlsx is part of the comparison: a refused command must not even have
    // rewritten it.
    QCOMPARE(tree(here.path()), before);
}

// A name from the book that holds control characters reaches no output raw: the table and
// the csv show each as '?', JSON escapes each.
void tst_input_messages::control_characters_in_names_data() {
    QTest::addColumn<QString>("format");
    // The row's value is passed to --format as it stands, so it has to be one of the tool's format
    // names.
    QTest::newRow("table") << "table";
    QTest::newRow("csv") << "csv";
    QTest::newRow("json") << "json";
}

void tst_input_messages::control_characters_in_names() {
    QFETCH(QString, format);
    const QTemporaryDir here;
    QVERIFY(here.isValid());
    // A sound book, so that the control characters put into the pitches are its one peculiarity.
    // C2 9B is the UTF-8 form of U+009B. The second text is split into two literals because a hex
    // escape runs on over hex digits: "\x9b2J" would take the 2 as part of the number.
    checkbooks::Catalogue c = checkbooks::sound_catalogue();
    // An escape sequence (C0) and a control sequence introducer (C1, U+009B).
    c.PITCH = {std::string("6\x1b[31m"), std::string("8\xc2\x9b"
                                                     "2J")};
    const QString book = here.filePath("esc.xlsx");
    testwb::write_xlsx(book.toStdString(), c.sheets());
    // The arguments go to the program as a list with no shell between, so nothing but the tool can
    // alter the text on its way to the output.
    const ToolRun r = run_program(tool(), {"rank", book, "--thrust", "1", "--velocity", "10",
                                           "--density", "1.225", "--format", format});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // Both checks look at decoded text, so U+009B is found as one character and not as its two
    // bytes.
    QVERIFY2(!r.out.contains(QChar(0x1b)), qPrintable(r.out));
    QVERIFY2(!r.out.contains(QChar(0x9b)), qPrintable(r.out));
    if (format == "json") {
        // JSON keeps the text whole, its C0 and C1 control characters escaped.
        QVERIFY2(r.out.contains("6\\u001b[31m") && r.out.contains("8\\u009b2J"), qPrintable(r.out));
    } else {
        // One '?' stands for one character, not one byte: U+009B takes two bytes in the book and
        // still gives "8?2J". The printable rest of each sequence stays.
        QVERIFY2(r.out.contains("6?[31m") && r.out.contains("8?2J"), qPrintable(r.out));
    }
}

// The temporary files a killed install leaves beside the catalogue are gone after the next
// install of it, however fresh; other files of the folder, temporary ones of other targets
// included, stay.
void tst_input_messages::killed_installs_leave_nothing_behind() {
    const QTemporaryDir here;
    QVERIFY(here.isValid());
    // This test installs a book, so it works in a tree of its own and leaves the shared one under
    // prefix_ as initTestCase made it.
    const QString root = here.filePath("tree");
    const QString program = program_in_tree(
        QUORRIN_CATALOGUE_EXE, root, QString(QUORRIN_SHIPPED_RESOURCE_DIR) + "/PROP_DATA.xlsx");
    QVERIFY(!program.isEmpty());
    const QString folder = root + "/share/quorrin/";
    // Three kinds of name are covered: a temporary file of the catalogue, one with a further
    // suffix added to such a name, and one of the backup.
    const QStringList leftovers = {".PROP_DATA.xlsx.quorrin-Ab3dE9",
                                   ".PROP_DATA.xlsx.quorrin-Ab3dE9.x1Y2z3",
                                   ".PROP_DATA.xlsx.bak.quorrin-QwErTy"};
    // These lie close to the names that are cleared: one belongs to another target, one lacks the
    // leading dot, and one is an ordinary file. A pattern that matches too much would remove them.
    const QStringList kept = {".other.xlsx.quorrin-ZzZzZz", "PROP_DATA.xlsx.quorrin-notours",
                              "notes.txt"};
    for (const QString& name : leftovers + kept) {
        // The files are written moments before the install, so a clean-up that spared recent files
        // would fail this test.
        QVERIFY(write_raw(QFile::encodeName(folder + name), QByteArray(4096, 'x')));
    }
    const QString book = here.filePath("book.xlsx");
    testwb::write_xlsx(book.toStdString(), checkbooks::sound_catalogue().sheets());
    const ToolRun r = run_program(program, {"install", book});
    // The install must have succeeded before the folder is judged, and its error output is shown
    // if it has not.
    QVERIFY2(r.status == 0, qPrintable(r.err));
    for (const QString& name : leftovers) {
        QVERIFY2(!QFile::exists(folder + name), qPrintable(name));
    }
    for (const QString& name : kept) {
        QVERIFY2(QFile::exists(folder + name), qPrintable(name));
    }
    // The backup's final name is close to those cleared, so this makes sure the previous catalogue
    // was kept under it and not swept away with the leftovers.
    QVERIFY(QFile::exists(folder + "PROP_DATA.xlsx.bak"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The include that follows brings
// in the moc output, which a Q_OBJECT class defined in a .cpp file needs in order to link.
QTEST_GUILESS_MAIN(tst_input_messages)
#include "tst_input_messages.moc"
