#pragma once

// The checks of a catalogue workbook: whether the window opens it (and if not, the window's
// own message), and every problem that would make the window show wrong results.
//
// The verdict comes from the window's own start-up path: read_prop_tables, prop_names and
// the first propeller's closest-point calculation. When that refuses the book, the sheets
// are read once more by the same reader with a listing layout check, so that every fault
// is listed, not only the first.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/closest_point.h"

namespace quorrin {

// One problem of a catalogue, as plain values so that every output is made from one list.
struct Finding {
    enum class Severity { Error, Warning };
    std::string kind;  // stable identifier, one of finding_kind
    Severity severity = Severity::Warning;
    std::string sheet;          // the sheet to look at, empty when none applies
    std::size_t row = 0;        // the sheet row (the header is row 1), 0 when none applies
    std::size_t propeller = 0;  // 1-based propeller, 0 when none applies
    std::string message;        // for a person
    std::size_t first_row = 0;  // the point rows a data check is about, 1-based, first to
    std::size_t last_row = 0;   // last; 0 when none apply
};

const char* severity_name(Finding::Severity severity);

struct Range {
    double min = 0;
    double max = 0;
};

// What the catalogue holds. Ranges cover finite values only; absent when there is none.
struct CatalogueSummary {
    std::size_t propellers = 0;
    std::size_t points = 0;         // point rows: the longest of V, RPM, HP and EFF
    std::optional<Range> diameter;  // numeric diameters, inches
    std::optional<Range> pitch;     // the number each pitch text starts with, inches
    std::optional<Range> rpm;
    std::optional<Range> airspeed;      // miles per hour
    std::size_t static_propellers = 0;  // propellers with static points
    std::size_t static_points = 0;      // rows of the static point sheets
};

struct CheckReport {
    // The window's message when it would refuse the book at start-up; empty when it opens it.
    std::string refusal;
    std::vector<Finding> findings;
    CatalogueSummary summary;
    // The texts of the optional SOURCE sheet, each with its number of propellers, in order
    // of first appearance; empty when the book has no such sheet.
    std::vector<std::pair<std::string, std::size_t>> sources;

    bool window_opens() const { return refusal.empty(); }
    std::size_t count(Finding::Severity severity) const;
    // Errors fail a check; with strict, warnings do too.
    bool passed(bool strict) const;
};

// Kinds of finding.
namespace finding_kind {
// Errors: the window refuses the book, a point is corrupt, or the SOURCE sheet, which the
// tool's commands read, cannot be read.
// The layout rules' kinds (unreadable-sheet, missing-sheet, no-propellers,
// propeller-rows-unequal, bad-name-cell, bad-row-number, corrupt-point) are in
// core/catalogue/layout.h.
inline constexpr const char* refused = "window-refuses";
// Warnings: the window opens the book but would show something wrong.
inline constexpr const char* efficiency_range = "efficiency-range";
inline constexpr const char* power = "non-positive-power";
inline constexpr const char* rpm = "non-positive-rpm";
inline constexpr const char* airspeed = "negative-airspeed";
inline constexpr const char* static_row = "static-row";
inline constexpr const char* end_before_start = "end-before-start";
inline constexpr const char* block_past_rows = "block-past-rows";
inline constexpr const char* blocks_overlap = "blocks-overlap";
inline constexpr const char* repeated_name = "repeated-name";
inline constexpr const char* block_order = "block-order";
inline constexpr const char* doubtful_size = "doubtful-size";
// The data checks' other kinds (doubtful-airspeed, runs-disagree, duplicate-propeller) are
// in core/catalogue/checks/data_checks.h.
inline constexpr const char* source_rows = "source-rows-unequal";
}  // namespace finding_kind

// Checks the catalogue workbook at path, starting as the window does: its first propeller
// computed at the window's start-up design point. Faults of the book are findings, never
// exceptions.
CheckReport check_catalogue(const std::filesystem::path& path, const DesignPoint& startup);

// The window's message when it would refuse the book at path at start-up, empty when it
// opens it: the refusal of check_catalogue, found without the checks that follow it.
std::string window_refusal(const std::filesystem::path& path, const DesignPoint& startup);

// The parts of the check, on tables already read; each appends its findings.
// Point rows: corrupt cells and values out of range.
void check_points(const PropTables& tables, std::vector<Finding>& findings);
// Propellers: blocks, names and the order of each block's rows. names may be empty when the
// names cannot be formed; repeated names are then not looked for.
void check_propellers(const PropTables& tables, const std::vector<std::string>& names,
                      std::vector<Finding>& findings);
CatalogueSummary summarize(const PropTables& tables);

}  // namespace quorrin
