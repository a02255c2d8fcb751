#pragma once

// Catalogue tables made from coefficients, for tests of the operating point at the design
// condition: each measured point is given as RPM, advance ratio J, CT and CP, and becomes
// the airspeed (mph), power (hp) and efficiency rows a catalogue holds.

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/closest_point.h"
#include "core/units.h"
#include "workbook_builders.h"

namespace coeff {

using quorrin::metres_per_inch;
using quorrin::metres_per_second_per_mph;
using quorrin::rho_ref;
using quorrin::watts_per_horsepower;

struct Point {
    double rpm;
    double J;
    double CT;
    double CP;
};

// A catalogue row: airspeed in mph, RPM, horsepower, efficiency.
struct Row {
    double v;
    double rpm;
    double hp;
    double eff;
};

inline Row row(const Point& q, double diameter_in) {
    const double n = q.rpm / 60;
    const double D = diameter_in * metres_per_inch;
    const double V = q.J * n * D;
    const double P = q.CP * rho_ref * n * n * n * std::pow(D, 5);
    return {V / metres_per_second_per_mph, q.rpm, P / watts_per_horsepower, q.J * q.CT / q.CP};
}

struct Propeller {
    std::variant<double, std::string> diameter;  // inches, or a text
    std::string pitch;
    std::vector<Point> points;
    std::vector<Row> raw;  // rows as written, after the points (for unusable rows)
};

inline quorrin::NumberArray numbers(const std::vector<double>& values) {
    quorrin::NumberArray array;
    array.values = values;
    for (const double v : values) {
        array.whole = array.whole && std::isfinite(v) && v == std::trunc(v);
    }
    return array;
}

inline std::vector<Row> rows_of(const Propeller& prop) {
    std::vector<Row> rows;
    const double d = std::holds_alternative<double>(prop.diameter)
                         ? std::get<double>(prop.diameter)
                         : 10.0;  // any size: a text diameter is never used
    for (const Point& q : prop.points) {
        rows.push_back(row(q, d));
    }
    rows.insert(rows.end(), prop.raw.begin(), prop.raw.end());
    return rows;
}

// The eight tables of the propellers, blocks one after another.
inline quorrin::PropTables tables(const std::vector<Propeller>& props) {
    quorrin::PropTables t;
    std::vector<double> start, end, v, rpm, power, eff;
    for (const Propeller& prop : props) {
        quorrin::Cell d;
        if (std::holds_alternative<double>(prop.diameter)) {
            d.kind = quorrin::Cell::Kind::Number;
            d.number = std::get<double>(prop.diameter);
        } else {
            d.kind = quorrin::Cell::Kind::Text;
            d.text = std::get<std::string>(prop.diameter);
        }
        t.DIAMETER.push_back(d);
        t.PITCH.push_back({quorrin::Cell::Kind::Text, 0.0, prop.pitch});
        start.push_back(static_cast<double>(v.size() + 1));
        for (const Row& r : rows_of(prop)) {
            v.push_back(r.v);
            rpm.push_back(r.rpm);
            power.push_back(r.hp);
            eff.push_back(r.eff);
        }
        end.push_back(static_cast<double>(v.size()));
    }
    t.STARTNUM = numbers(start);
    t.ENDNUM = numbers(end);
    t.V = numbers(v);
    t.RPM = numbers(rpm);
    t.HP = numbers(power);
    t.EFF = numbers(eff);
    return t;
}

// The same tables written as a catalogue workbook.
inline void write_book(const std::string& path, const std::vector<Propeller>& props) {
    const quorrin::PropTables t = tables(props);
    std::vector<testwb::Value> diameter, pitch, start, end, v, rpm, power, eff;
    for (std::size_t p = 0; p < props.size(); ++p) {
        if (t.DIAMETER[p].kind == quorrin::Cell::Kind::Number) {
            diameter.emplace_back(t.DIAMETER[p].number);
        } else {
            diameter.emplace_back(t.DIAMETER[p].text);
        }
        pitch.emplace_back(t.PITCH[p].text);
        start.emplace_back(t.STARTNUM.values[p]);
        end.emplace_back(t.ENDNUM.values[p]);
    }
    for (std::size_t r = 0; r < t.V.size(); ++r) {
        v.emplace_back(t.V.values[r]);
        rpm.emplace_back(t.RPM.values[r]);
        power.emplace_back(t.HP.values[r]);
        eff.emplace_back(t.EFF.values[r]);
    }
    testwb::write_xlsx(path, {{"DIAMETER", diameter},
                              {"PITCH", pitch},
                              {"STARTNUM", start},
                              {"ENDNUM", end},
                              {"V", v},
                              {"RPM", rpm},
                              {"HP", power},
                              {"EFF", eff}});
}

// A band of points at one RPM with CT = a - b J and CP = c, at the advance ratios Js.
inline std::vector<Point> band(double rpm, double a, double b, double c,
                               const std::vector<double>& Js) {
    std::vector<Point> points;
    for (const double J : Js) {
        points.push_back({rpm, J, a - b * J, c});
    }
    return points;
}

inline std::vector<Point> operator+(std::vector<Point> x, const std::vector<Point>& y) {
    x.insert(x.end(), y.begin(), y.end());
    return x;
}

}  // namespace coeff
