// The propeller model behind the shipped catalogue, checked against wind-tunnel
// measurements where they are at hand, and the shipped catalogue workbook itself: its
// layout, its blocks, and that it holds what the model says.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "catalogue_model.h"
#include "core/catalogue/prop_tables.h"
#include "core/closest_point.h"

using quorrin::catalogue::evaluate;
using quorrin::catalogue::Propeller;

namespace {

constexpr double kMph = 0.44704;
constexpr double kWattsPerHp = 745.7;
constexpr double kInch = 0.0254;

// One measured point in SI units.
struct Measured {
    double v_ms;
    double rpm;
    double power_w;
    double efficiency;
};

struct MeasuredPropeller {
    double diameter_in = 0.0;
    double pitch_in = 0.0;
    std::vector<Measured> points;
};

QString measurements_dir() {
    return QStringLiteral(QUORRIN_SHARED_DIR "/data/uiuc");
}

QStringList read_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The measured propellers by label ("apce 10x7"): propellers.csv names each one's block
// of rows in points.csv (1-based, inclusive; points in mph, rpm, hp and fraction).
QHash<QString, MeasuredPropeller> read_measurements() {
    const QStringList props = read_lines(measurements_dir() + "/propellers.csv");
    const QStringList points = read_lines(measurements_dir() + "/points.csv");
    QHash<QString, MeasuredPropeller> out;
    if (props.size() < 2 || points.size() < 2) {
        return out;
    }
    for (qsizetype i = 1; i < props.size(); ++i) {
        const QStringList f = props[i].split(',');
        if (f.size() < 6) {
            continue;
        }
        bool d_ok = false;
        bool p_ok = false;
        MeasuredPropeller prop;
        prop.diameter_in = f[1].toDouble(&d_ok);
        prop.pitch_in = f[2].toDouble(&p_ok);
        const int first = f[4].toInt();
        const int last = f[5].toInt();
        if (!d_ok || !p_ok || first < 1 || last >= points.size()) {
            continue;  // sizes given as blade angles, or an unusable row
        }
        for (int row = first; row <= last; ++row) {
            const QStringList p = points[row].split(',');
            if (p.size() < 5) {
                continue;
            }
            prop.points.push_back({p[1].toDouble() * kMph, p[2].toDouble(),
                                   p[3].toDouble() * kWattsPerHp, p[4].toDouble()});
        }
        out.insert(f[3], prop);
    }
    return out;
}

QString shipped_workbook() {
    return QStringLiteral(QUORRIN_SHIPPED_RESOURCE_DIR "/PROP_DATA.xlsx");
}

}  // namespace

class TstCatalogueModel : public QObject {
    Q_OBJECT

  private slots:
    void followsMeasurements_data();
    void followsMeasurements();
    void modelBehaviour();
    void shippedWorkbookLayout();
    void shippedWorkbookHoldsTheModel();
    void firstPropellerMeetsDefaultDesignPoint();

  private:
    QHash<QString, MeasuredPropeller> measured_;
    bool measured_loaded_ = false;
    quorrin::PropTables shipped_;
    bool shipped_loaded_ = false;

    const quorrin::PropTables& shipped();
};

const quorrin::PropTables& TstCatalogueModel::shipped() {
    if (!shipped_loaded_) {
        shipped_ = quorrin::read_prop_tables(shipped_workbook().toStdString(), [] {});
        shipped_loaded_ = true;
    }
    return shipped_;
}

// Mean model/measured ratios of thrust and shaft power, and of efficiency, over the
// points at mid advance ratios, 0.4 to 0.8 times the pitch ratio (J = 0.3 to 0.6 for a
// 8x6): there the propeller does useful work, clear of both the static region and
// windmilling, where the thrust falls towards zero and any ratio blows up.
void TstCatalogueModel::followsMeasurements_data() {
    if (!QDir(measurements_dir()).exists()) {
        QSKIP("wind-tunnel measurements not present beside the checkout");
    }
    QTest::addColumn<QString>("label");
    for (const char* label :
         {"apce 8x4", "apce 8x6", "apce 9x6", "apcsp 9x6", "apce 10x5", "apce 10x7", "apcsp 10x7",
          "apce 11x5.5", "apce 11x7", "apce 11x8.5", "apce 17x12", "apce 19x12"}) {
        QTest::newRow(label) << QString::fromLatin1(label);
    }
}

void TstCatalogueModel::followsMeasurements() {
    if (!measured_loaded_) {
        measured_ = read_measurements();
        measured_loaded_ = true;
    }
    QFETCH(QString, label);
    QVERIFY2(measured_.contains(label), qPrintable("no measurements for " + label));
    const MeasuredPropeller& m = measured_[label];
    const Propeller prop{m.diameter_in, m.pitch_in};
    const double pitch_ratio = m.pitch_in / m.diameter_in;

    double thrust_ratio = 0.0;
    double power_ratio = 0.0;
    double efficiency_ratio = 0.0;
    int count = 0;
    for (const Measured& p : m.points) {
        const double j = p.v_ms / (p.rpm / 60.0 * m.diameter_in * kInch);
        if (j < 0.4 * pitch_ratio || j > 0.8 * pitch_ratio) {
            continue;
        }
        const double measured_thrust = p.efficiency * p.power_w / p.v_ms;
        const auto model = evaluate(prop, p.rpm, p.v_ms, quorrin::catalogue::kReferenceDensity);
        thrust_ratio += model.thrust_n / measured_thrust;
        power_ratio += model.power_w / p.power_w;
        efficiency_ratio += model.efficiency / p.efficiency;
        ++count;
    }
    QVERIFY2(count >= 20, qPrintable(QString("only %1 points at mid advance ratio").arg(count)));
    thrust_ratio /= count;
    power_ratio /= count;
    efficiency_ratio /= count;
    qInfo("%s: %d points, model/measured thrust %.3f, power %.3f, efficiency %.3f",
          qPrintable(label), count, thrust_ratio, power_ratio, efficiency_ratio);
    QVERIFY2(std::abs(thrust_ratio - 1.0) <= 0.25, qPrintable(QString::number(thrust_ratio)));
    QVERIFY2(std::abs(power_ratio - 1.0) <= 0.25, qPrintable(QString::number(power_ratio)));
    QVERIFY2(std::abs(efficiency_ratio - 1.0) <= 0.10,
             qPrintable(QString::number(efficiency_ratio)));
}

// Physical behaviour that any sound propeller model shows.
void TstCatalogueModel::modelBehaviour() {
    const Propeller prop{10.0, 7.0};
    const double rpm = 6000.0;

    // At fixed speed the thrust falls steadily with airspeed, through zero at the
    // windmilling speed, which lies a little beyond the pitch speed.
    const double v_zero = quorrin::catalogue::zero_thrust_airspeed(prop, rpm);
    const double pitch_speed = 7.0 * kInch * rpm / 60.0;
    QVERIFY2(v_zero > pitch_speed && v_zero < 1.4 * pitch_speed,
             qPrintable(QString::number(v_zero)));
    QVERIFY(std::abs(evaluate(prop, rpm, v_zero).thrust_n) < 1e-6);
    double last = evaluate(prop, rpm, 0.0).thrust_n;
    for (double v = 1.0; v < v_zero; v += 1.0) {
        const double t = evaluate(prop, rpm, v).thrust_n;
        QVERIFY2(t < last, qPrintable(QString("thrust rises at %1 m/s").arg(v)));
        last = t;
    }
    QVERIFY(evaluate(prop, rpm, 1.05 * v_zero).thrust_n < 0.0);

    // Static thrust and power coefficients stay in the range of real propellers, and a
    // peak efficiency below the ideal.
    const auto s = evaluate(prop, rpm, 0.0);
    const double n = rpm / 60.0;
    const double d = 10.0 * kInch;
    const double rho = quorrin::catalogue::kReferenceDensity;
    const double ct = s.thrust_n / (rho * n * n * std::pow(d, 4));
    const double cp = s.power_w / (rho * n * n * n * std::pow(d, 5));
    QVERIFY2(ct > 0.06 && ct < 0.16, qPrintable(QString::number(ct)));
    QVERIFY2(cp > 0.02 && cp < 0.08, qPrintable(QString::number(cp)));
    QCOMPARE(s.efficiency, 0.0);
    double best = 0.0;
    for (double v = 1.0; v < v_zero; v += 0.5) {
        best = std::max(best, evaluate(prop, rpm, v).efficiency);
    }
    QVERIFY2(best > 0.6 && best < 0.9, qPrintable(QString::number(best)));

    // Loads are proportional to the air density (the Reynolds number here is taken at
    // sea level, so nothing else changes).
    const auto thin = evaluate(prop, rpm, 15.0, rho / 2.0);
    const auto full = evaluate(prop, rpm, 15.0, rho);
    QVERIFY(std::abs(2.0 * thin.thrust_n / full.thrust_n - 1.0) < 1e-12);
    QVERIFY(std::abs(thin.efficiency / full.efficiency - 1.0) < 1e-12);

    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, evaluate(prop, 0.0, 10.0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, evaluate(prop, rpm, -1.0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, evaluate({0.0, 7.0}, rpm, 10.0));
}

// The shipped workbook follows the catalogue layout and the catalogue's promises: at least
// 30 propellers from 5 to 20 inches with several pitches each, 3 to 6 speeds per
// propeller and 15 to 30 airspeeds per speed, each propeller one contiguous block ordered
// by speed and then airspeed, and only propulsive points.
void TstCatalogueModel::shippedWorkbookLayout() {
    const quorrin::PropTables& t = shipped();

    const std::size_t props = t.DIAMETER.size();
    QVERIFY2(props >= 30, qPrintable(QString::number(props)));
    QCOMPARE(t.PITCH.size(), props);
    QCOMPARE(t.STARTNUM.size(), props);
    QCOMPARE(t.ENDNUM.size(), props);
    const std::size_t points = t.V.size();
    QCOMPARE(t.RPM.size(), points);
    QCOMPARE(t.HP.size(), points);
    QCOMPARE(t.EFF.size(), points);
    QVERIFY(t.STARTNUM.whole);
    QVERIFY(t.ENDNUM.whole);
    QVERIFY(t.RPM.whole);

    std::map<double, std::set<std::string>> pitches_by_diameter;
    std::size_t expected_start = 1;
    for (std::size_t k = 0; k < props; ++k) {
        const QString where = QString("propeller %1").arg(k + 1);
        QCOMPARE(t.DIAMETER[k].kind, quorrin::Cell::Kind::Number);
        QCOMPARE(t.PITCH[k].kind, quorrin::Cell::Kind::Text);
        const double diameter = t.DIAMETER[k].number;
        QVERIFY2(diameter >= 5.0 && diameter <= 20.0, qPrintable(where));
        bool pitch_ok = false;
        QVERIFY2(QString::fromStdString(t.PITCH[k].text).toDouble(&pitch_ok) > 0.0 && pitch_ok,
                 qPrintable(where));
        pitches_by_diameter[diameter].insert(t.PITCH[k].text);

        // Blocks follow each other without gaps or overlaps and cover every point row.
        QCOMPARE(t.STARTNUM.values[k], static_cast<double>(expected_start));
        const std::size_t first = expected_start - 1;
        const auto last = static_cast<std::size_t>(t.ENDNUM.values[k]);
        QVERIFY2(last > first && last <= points, qPrintable(where));
        expected_start = last + 1;

        std::vector<int> per_speed{1};
        const double circumference = std::numbers::pi * diameter * kInch;
        for (std::size_t j = first; j < last; ++j) {
            QVERIFY2(t.V.values[j] > 0.0 && t.HP.values[j] > 0.0, qPrintable(where));
            QVERIFY2(t.EFF.values[j] > 0.0 && t.EFF.values[j] < 1.0, qPrintable(where));
            // Tip speeds of working propellers: a tip Mach number from 0.2 to 0.65.
            const double tip = circumference * t.RPM.values[j] / 60.0;
            QVERIFY2(tip > 68.0 && tip < 221.0, qPrintable(where));
            if (j == first) {
                continue;
            }
            if (t.RPM.values[j] == t.RPM.values[j - 1]) {
                QVERIFY2(t.V.values[j] > t.V.values[j - 1], qPrintable(where));
                ++per_speed.back();
            } else {
                QVERIFY2(t.RPM.values[j] > t.RPM.values[j - 1], qPrintable(where));
                per_speed.push_back(1);
            }
        }
        QVERIFY2(per_speed.size() >= 3 && per_speed.size() <= 6, qPrintable(where));
        for (int count : per_speed) {
            QVERIFY2(count >= 15 && count <= 30, qPrintable(where));
        }
    }
    QCOMPARE(expected_start - 1, points);
    QVERIFY(pitches_by_diameter.begin()->first <= 5.5);
    QVERIFY(pitches_by_diameter.rbegin()->first >= 19.5);
    QVERIFY(pitches_by_diameter.size() >= 10);
    for (const auto& [diameter, pitches] : pitches_by_diameter) {
        QVERIFY2(pitches.size() >= 2, qPrintable(QString::number(diameter)));
    }
}

// Every row of the shipped catalogue is the model's answer at its speed and airspeed, to
// the rounding of the stored values: a unit or ordering slip in the generator shows here.
void TstCatalogueModel::shippedWorkbookHoldsTheModel() {
    const quorrin::PropTables& t = shipped();
    const std::size_t props = t.DIAMETER.size();
    QVERIFY(props > 0);
    for (std::size_t k = 0; k < props; k += 7) {
        const Propeller prop{t.DIAMETER[k].number, std::stod(t.PITCH[k].text)};
        const auto first = static_cast<std::size_t>(t.STARTNUM.values[k]) - 1;
        const auto last = static_cast<std::size_t>(t.ENDNUM.values[k]);
        for (std::size_t j = first; j < last; j += 5) {
            const double v = t.V.values[j] * kMph;
            const auto model = evaluate(prop, t.RPM.values[j], v);
            const double thrust = t.EFF.values[j] * kWattsPerHp * t.HP.values[j] / v;
            const QString where = QString("propeller %1, point row %2").arg(k + 1).arg(j + 1);
            QVERIFY2(std::abs(thrust / model.thrust_n - 1.0) < 2e-5, qPrintable(where));
            QVERIFY2(std::abs(t.HP.values[j] * kWattsPerHp / model.power_w - 1.0) < 1e-5,
                     qPrintable(where));
        }
    }
}

// With the program's initial inputs (1 N, 25 m/s, 1.225 kg/m^3) the first propeller's
// curve passes close to the design point, so the first result on screen means something.
void TstCatalogueModel::firstPropellerMeetsDefaultDesignPoint() {
    const quorrin::PropTables& t = shipped();
    const std::vector<std::string> names = quorrin::prop_names(t);
    QVERIFY(!names.empty());
    QCOMPARE(names.front(), std::string("5 X 4"));

    quorrin::ThrustCurve curve;
    const quorrin::ClosestPoint c =
        quorrin::closest_operating_point(t, 0, {1.0, 25.0, 1.225}, curve);
    QVERIFY2(std::hypot(c.closest_T - 1.0, c.closest_V - 25.0) < 0.25,
             qPrintable(QString("%1 N at %2 m/s").arg(c.closest_T).arg(c.closest_V)));
    const double efficiency = std::stod(c.efficiency_text);
    QVERIFY2(efficiency > 60.0 && efficiency < 85.0, c.efficiency_text.c_str());
    QVERIFY2(std::stod(c.torque_text) > 0.0, c.torque_text.c_str());
}

QTEST_GUILESS_MAIN(TstCatalogueModel)
#include "tst_catalogue_model.moc"
