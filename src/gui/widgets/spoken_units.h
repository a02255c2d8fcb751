#pragma once

#include <QString>

namespace quorrin {

// A unit as a screen reader should say it: "newtons" for "N", "metres per second" for
// "m/s"; symbols read letter by letter ("kg slash m caret 3") are hard to follow by ear.
// A unit without a spoken form is given as it stands; no unit gives an empty text.
QString spoken_unit(const QString& symbol);

// A quantity's name with its unit for assistive technology: "Thrust, newtons"; the label
// alone when there is no unit.
QString spoken_name(const QString& label, const QString& unit);

// A value read with its name and unit: "Efficiency 72.542 percent", "RPM 15900".
QString spoken_value(const QString& label, const QString& value, const QString& unit);

}  // namespace quorrin
