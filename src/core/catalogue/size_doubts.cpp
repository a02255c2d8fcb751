/*
 * Walks the propeller rows once and collects readable messages about diameters outside the limits
 * and pitches too large for their diameter. A row's pitch is looked at only once its diameter has
 * proved to be a number, because the pitch limit scales with it. A pitch text that leading_number
 * cannot read is passed over without a message.
 */
#include "core/catalogue/size_doubts.h"

#include <charconv>

#include "core/number_text.h"

namespace quorrin {

std::optional<double> leading_number(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    const auto [end, error] = std::from_chars(begin, begin + text.size(), value);
    // from_chars takes no leading blank or plus sign, so " 7" and "+7" give no number, and neither
    // does a value outside double's range.
    if (error != std::errc() || end == begin) {
        return std::nullopt;
    }
    return value;
}

std::vector<SizeDoubt> doubtful_sizes(const PropTables& tables) {
    std::vector<SizeDoubt> out;
    for (std::size_t k = 0; k < tables.DIAMETER.size(); ++k) {
        const Cell& diameter = tables.DIAMETER[k];
        if (diameter.kind != Cell::Kind::Number) {
            continue;
        }
        const double d = diameter.number;
        const std::string d_text = rounded_text(d, 2) + " in";
        if (d < doubtful_diameter_below) {
            out.push_back({k, "DIAMETER",
                           "diameter " + d_text + " is below " +
                               whole_text(doubtful_diameter_below) + " in"});
        } else if (d > doubtful_diameter_above) {
            out.push_back({k, "DIAMETER",
                           "diameter " + d_text + " is above " +
                               whole_text(doubtful_diameter_above) + " in"});
        }
        if (k >= tables.PITCH.size() || tables.PITCH[k].kind != Cell::Kind::Text) {
            continue;
        }
        const std::string& pitch_text = tables.PITCH[k].text;
        const std::optional<double> pitch = leading_number(pitch_text);
        if (!pitch) {
            continue;
        }
        // A blade angle follows its number directly: "15deg".
        const std::size_t after = pitch_text.find_first_not_of("0123456789.eE+-");
        if (after != std::string::npos && pitch_text.compare(after, 3, "deg") == 0) {
            continue;
        }
        // A diameter of 0.5 with pitch text "2" is reported under both sheets, since 2 exceeds 3 *
        // 0.5 = 1.5. A zero or negative diameter has its own doubt already.
        if (d > 0 && *pitch > doubtful_pitch_ratio * d) {
            out.push_back({k, "PITCH",
                           "pitch " + rounded_text(*pitch, 2) + " in is above " +
                               whole_text(doubtful_pitch_ratio) + " times the diameter " + d_text});
        }
    }
    return out;
}

}  // namespace quorrin
