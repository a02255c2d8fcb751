/*
 * Turns one CheckReport into text for a person or into a JSON document. Both forms take the
 * verdict and the counts from the report's own methods, so they cannot disagree, and strict
 * affects only the verdict and its label. The text form shortens numbers and drops what is absent,
 * while the JSON form keeps its keys and writes null for a missing value.
 */
#include "cli/check_output.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "cli/output_text.h"
#include "core/number_text.h"

namespace quorrin::cli {

namespace {

// A value equal to its own truncation goes to whole_text, anything else to double_text: 10.0 takes
// the first way, 10.5 the second. NaN equals nothing, so it takes the second too.
std::string number(double x) {
    return x == std::trunc(x) ? whole_text(x) : double_text(x);
}

// The unit brings its own leading space, so RPM can pass an empty one. A range from 9 to 11 gives
// "diameter 9 to 11 in", one with both ends at 10 gives "diameter 10 in", and a missing range
// gives "diameter none" without the unit.
std::string range_text(const char* what, const std::optional<Range>& range, const char* unit) {
    std::string text = what;
    if (!range) {
        return text + " none";
    }
    text += " " + number(range->min);
    if (range->max != range->min) {
        text += " to " + number(range->max);
    }
    return text + unit;
}

// Null keeps the key in the document and tells "no values" apart from a range that is really 0 to
// 0.
nlohmann::json range_json(const std::optional<Range>& range) {
    if (!range) {
        return nullptr;
    }
    return {{"min", range->min}, {"max", range->max}};
}

// Warnings stay counted as warnings under strict; only the verdict printed after these counts
// takes strict into account.
std::string counts_text(const CheckReport& report) {
    const std::size_t errors = report.count(Finding::Severity::Error);
    const std::size_t warnings = report.count(Finding::Severity::Warning);
    return plural(errors, "error", "errors") + ", " + plural(warnings, "warning", "warnings");
}

}  // namespace

void print_check_text(std::ostream& out, const std::string& book, const CheckReport& report,
                      bool strict) {
    out << book << ": "
        << (report.window_opens() ? "the window opens this catalogue"
                                  : "the window refuses this catalogue")
        << '\n';
    for (const Finding& finding : report.findings) {
        out << severity_name(finding.severity) << ": " << finding.message << '\n';
    }
    const CatalogueSummary& s = report.summary;
    // Airspeeds are shown to two decimals; the JSON report keeps every digit.
    std::optional<Range> airspeed = s.airspeed;
    if (airspeed) {
        // Rounds a copy, so the report itself is unchanged. Rounding comes before range_text
        // compares the ends: 0.001 to 0.004 becomes 0 at both ends and prints as a single value.
        airspeed = Range{round_to_decimals(airspeed->min, 2), round_to_decimals(airspeed->max, 2)};
    }
    out << plural(s.propellers, "propeller", "propellers") << ", "
        << plural(s.points, "point", "points") << "; " << range_text("diameter", s.diameter, " in")
        << ", " << range_text("pitch", s.pitch, " in") << ", " << range_text("RPM", s.rpm, "")
        << ", " << range_text("airspeed", airspeed, " mph") << '\n';
    out << "static data: " << plural(s.static_propellers, "propeller", "propellers") << ", "
        << plural(s.static_points, "static point", "static points") << '\n';
    for (const auto& [source, propellers] : report.sources) {
        // An empty source gets a visible placeholder here, while the JSON report keeps the empty
        // string.
        out << "source: " << (source.empty() ? std::string("(none given)") : source) << ": "
            << plural(propellers, "propeller", "propellers") << '\n';
    }
    out << counts_text(report) << ": " << (report.passed(strict) ? "passed" : "failed")
        << (strict ? " (strict)" : "") << '\n';
}

std::string check_json(const std::string& book, const CheckReport& report, bool strict) {
    // Made an array explicitly: a default json value is null, so a book without findings would
    // otherwise print null instead of [].
    nlohmann::json findings = nlohmann::json::array();
    for (const Finding& f : report.findings) {
        // An empty sheet name and a zero row, propeller or first_row mean that the finding has no
        // such place, and become null. The rows pair hangs on first_row alone, so last_row is
        // written only together with it.
        findings.push_back(
            {{"kind", f.kind},
             {"severity", severity_name(f.severity)},
             {"sheet", f.sheet.empty() ? nlohmann::json() : nlohmann::json(f.sheet)},
             {"row", f.row == 0 ? nlohmann::json() : nlohmann::json(f.row)},
             {"propeller", f.propeller == 0 ? nlohmann::json() : nlohmann::json(f.propeller)},
             {"rows", f.first_row == 0 ? nlohmann::json()
                                       : nlohmann::json::array({f.first_row, f.last_row})},
             {"message", f.message}});
    }
    nlohmann::json sources = nlohmann::json::array();
    for (const auto& [source, propellers] : report.sources) {
        sources.push_back({{"source", source}, {"propellers", propellers}});
    }
    const CatalogueSummary& s = report.summary;
    // The refusal text is filled in only when window_opens() is false, so the two keys always
    // agree. nlohmann::json sorts object keys by name, so the order written here is not the order
    // printed.
    const nlohmann::json document = {
        {"book", book},
        {"window_opens", report.window_opens()},
        {"refusal", report.window_opens() ? nlohmann::json() : nlohmann::json(report.refusal)},
        {"strict", strict},
        {"passed", report.passed(strict)},
        {"errors", report.count(Finding::Severity::Error)},
        {"warnings", report.count(Finding::Severity::Warning)},
        {"summary",
         {{"propellers", s.propellers},
          {"points", s.points},
          {"diameter_in", range_json(s.diameter)},
          {"pitch_in", range_json(s.pitch)},
          {"rpm", range_json(s.rpm)},
          {"airspeed_mph", range_json(s.airspeed)},
          {"static_propellers", s.static_propellers},
          {"static_points", s.static_points}}},
        {"sources", sources},
        {"findings", findings}};
    // Invalid UTF-8 from a workbook's texts is replaced rather than refused.
    return json_text(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) + '\n';
}

}  // namespace quorrin::cli
