#pragma once

// The Finder's inputs without widgets: the texts of its fields made into the query the
// tool's rank would make of the same options, each refused field with its reason, and the
// sentence a screen reader hears after each new answer.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/performance/motor.h"
#include "core/selection/answer.h"
#include "core/selection/query.h"

namespace quorrin {

// The Finder's text fields, in the order of its form.
enum class FinderField : std::size_t {
    thrust,
    velocity,
    density,
    altitude,
    temperature,
    diameter_min,
    diameter_max,
    pitch_min,
    pitch_max,
    name,
    kv,
    rm,
    i0,
    imax,
    cells,
    capacity,
    cell_resistance,
    esc_efficiency,
    max_extrapolation,
    max_tip_mach,
    rotors,  // at hover
    mass,    // at hover, instead of the thrust
};
inline constexpr std::size_t finder_field_count = 22;

// The label, unit and what an empty field means, for the form and for screen readers.
struct FinderFieldInfo {
    const char* label;
    const char* unit;  // empty for none
    bool optional;
    const char* spoken_unit;  // the unit in words, as a screen reader says it
};
const FinderFieldInfo& finder_field_info(FinderField field);

// What the user has typed and chosen.
struct FinderTexts {
    std::array<std::u16string, finder_field_count> text;
    bool altitude = false;  // the air given by altitude (and temperature), not by density
    // The motors of a motor list the user chose, read by the window; empty for none. When
    // given, the motor fields are not read.
    std::vector<Motor> motor_list;

    std::u16string& operator[](FinderField f) { return text[static_cast<std::size_t>(f)]; }
    const std::u16string& operator[](FinderField f) const {
        return text[static_cast<std::size_t>(f)];
    }
};

// A field the query cannot be made from, and why, in words for its tooltip.
struct FieldProblem {
    FinderField field;
    std::string reason;
};

// The query of the texts (the design order, or at velocity 0 the hover order with the
// rotors and the mass; the first `shown` rows in order with the plot's candidates among
// them), or the problems of the fields that refuse it (then the query is
// not to be used). Empty optional fields are options not given.
struct FinderQuery {
    selection::Query query;
    std::vector<FieldProblem> problems;
    bool ok() const { return problems.empty(); }
};
FinderQuery finder_query(const FinderTexts& texts, std::size_t shown);

// The sentence after a new answer: "214 propellers; best 14.0 X 12 ancf, 78.6 %, 3,070
// RPM" (with motors "528,000 combinations; best 12 X 8 with motor 7, 61.2 %, 7,210 RPM", the
// system efficiency; at hover the power the order goes by, "best 16.0 X 6 ancf, 13.8 W,
// 2,250 RPM"), or "... ; none gives the design point" when the first row has no operating
// point.
std::string finder_announcement(const selection::Answer& answer);

// The sentence as a screen reader is to say it, every symbol in words (speech settings that
// read symbols aloud would say "semicolon", "percent sign"): "214 propellers. Best 14.0 X 12
// ancf, 78.6 percent, 3,070 RPM."
std::string spoken_sentence(const std::string& sentence);

// A whole number with a comma between each three digits: 3,070.
std::string grouped_whole(double x);

}  // namespace quorrin
