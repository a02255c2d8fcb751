/*
 * Turns unit symbols into words through a small fixed table and joins them with labels and values
 * into phrases for speech.
 */
#include "gui/widgets/spoken_units.h"

#include <array>
#include <utility>

namespace quorrin {

QString spoken_unit(const QString& symbol) {
    // The units the window shows.
    static const std::array<std::pair<const char*, const char*>, 5> words{{
        {"N", "newtons"},
        {"m/s", "metres per second"},
        {"kg/m^3", "kilograms per cubic metre"},
        {"%", "percent"},
        {"N-m", "newton metres"},
    }};
    for (const auto& [unit, spoken] : words) {
        if (symbol == QLatin1String(unit)) {
            return QString::fromLatin1(spoken);
        }
    }
    // The comparison is exact, so "n" comes back unchanged, as does the empty text.
    return symbol;
}

QString spoken_name(const QString& label, const QString& unit) {
    return unit.isEmpty() ? label : label + ", " + spoken_unit(unit);
}

QString spoken_value(const QString& label, const QString& value, const QString& unit) {
    // The unit is tested first so that a quantity without one ends without a trailing space.
    return unit.isEmpty() ? label + " " + value : label + " " + value + " " + spoken_unit(unit);
}

}  // namespace quorrin
