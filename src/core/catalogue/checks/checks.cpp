// The catalogue check: the window's own verdict first, then every problem in one list.
#include "core/catalogue/checks/checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "core/catalogue/checks/data_checks.h"
#include "core/catalogue/checks/measured_values.h"
#include "core/catalogue/size_doubts.h"
#include "core/catalogue/source_sheet.h"
#include "core/catalogue/static_sheets.h"
#include "core/closest_point.h"
#include "core/errors.h"

namespace quorrin {

namespace {

// Does what the window does at start-up with the catalogue: reads the tables, forms the
// names and computes the first propeller's closest point at the start-up design, which may
// only fail with the calculation's absorbed ValueError.
void start_as_the_window(const std::filesystem::path& path, const DesignPoint& startup,
                         PropTables& tables, std::vector<std::string>& names) {
    tables = read_prop_tables(path.string(), {});
    names = prop_names(tables);
    ThrustCurve curve;
    try {
        (void)closest_operating_point(tables, 0, startup, curve);
    } catch (const ValueError&) {
        // The window shows nothing for such a block and goes on; the checks say why.
    }
}

void widen(std::optional<Range>& range, double value) {
    if (!std::isfinite(value)) {
        return;
    }
    if (!range) {
        range = Range{value, value};
    } else {
        range->min = std::min(range->min, value);
        range->max = std::max(range->max, value);
    }
}

std::optional<Range> range_of(const NumberArray& table) {
    std::optional<Range> range;
    for (const double value : table.values) {
        widen(range, value);
    }
    return range;
}

// The SOURCE sheet, where the book has one: its texts counted; a sheet that cannot be read is
// an error (the window does not read it, but rank and export do). Returns the texts.
std::vector<std::string> check_sources(const std::filesystem::path& path, std::size_t propellers,
                                       CheckReport& report) {
    std::vector<std::string> sources;
    try {
        sources = read_source_sheet(path.string(), propellers);
    } catch (const CatalogueError& error) {
        // An error, not a warning: the tool's commands that read the sources (rank, export)
        // refuse such a book, so a book that passes is one that every command reads.
        report.findings.push_back(Finding{finding_kind::unreadable_sheet, Finding::Severity::Error,
                                          source_sheet, 0, 0, error.what()});
        return {};
    }
    if (sources.size() > propellers) {
        report.findings.push_back(Finding{
            finding_kind::source_rows, Finding::Severity::Warning, source_sheet, propellers + 2, 0,
            "sheet \"SOURCE\" has " + std::to_string(sources.size()) + " rows for " +
                std::to_string(propellers) + " propellers"});
    }
    std::unordered_map<std::string, std::size_t> entry_of;  // a hash lookup: linear time
    for (const std::string& text : sources) {
        const auto [found, fresh] = entry_of.emplace(text, report.sources.size());
        if (fresh) {
            report.sources.emplace_back(text, 0);
        }
        ++report.sources[found->second].second;
    }
    return sources;
}

// The static sheets, where the book has them: each breach of their rules an error in the
// reader's words (the tool's commands refuse such a book; the window does not read them).
void check_static(const std::filesystem::path& path, PropTables& tables, CheckReport& report) {
    std::unique_ptr<Workbook> book;
    try {
        book = std::make_unique<Workbook>(path.string());
    } catch (const CatalogueError&) {
        return;  // the window's refusal says it already
    }
    std::vector<LayoutFinding> layout;
    read_static_sheets(*book, tables, LayoutCheck::listing_into(layout));
    for (LayoutFinding& f : layout) {
        report.findings.push_back(Finding{f.kind, Finding::Severity::Error, std::move(f.sheet),
                                          f.row, 0, std::move(f.message)});
    }
}

}  // namespace

const char* severity_name(Finding::Severity severity) {
    return severity == Finding::Severity::Error ? "error" : "warning";
}

std::size_t CheckReport::count(Finding::Severity severity) const {
    return static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(),
                      [severity](const Finding& f) { return f.severity == severity; }));
}

bool CheckReport::passed(bool strict) const {
    return strict ? findings.empty() : count(Finding::Severity::Error) == 0;
}

CatalogueSummary summarize(const PropTables& tables) {
    CatalogueSummary summary;
    summary.propellers = tables.DIAMETER.size();
    summary.points = tables.point_rows();
    for (const Cell& cell : tables.DIAMETER) {
        if (cell.kind == Cell::Kind::Number) {
            widen(summary.diameter, cell.number);
        }
    }
    for (const Cell& cell : tables.PITCH) {
        if (cell.kind == Cell::Kind::Text) {
            if (const std::optional<double> pitch = leading_number(cell.text)) {
                widen(summary.pitch, *pitch);
            }
        }
    }
    summary.rpm = range_of(tables.RPM);
    summary.airspeed = range_of(tables.V);
    return summary;
}

std::string window_refusal(const std::filesystem::path& path, const DesignPoint& startup) {
    PropTables tables;
    std::vector<std::string> names;
    try {
        start_as_the_window(path, startup, tables, names);
    } catch (const CatalogueError& error) {
        return error.what();
    }
    return {};
}

CheckReport check_catalogue(const std::filesystem::path& path, const DesignPoint& startup) {
    CheckReport report;
    PropTables tables;
    std::vector<std::string> names;
    try {
        start_as_the_window(path, startup, tables, names);
    } catch (const CatalogueError& error) {
        report.refusal = error.what();
    }

    if (!report.window_opens()) {
        report.findings.push_back(Finding{finding_kind::refused, Finding::Severity::Error, "", 0, 0,
                                          "the window refuses the book: " + report.refusal});
        std::unique_ptr<Workbook> book;
        try {
            book = std::make_unique<Workbook>(path.string());
        } catch (const CatalogueError&) {
            // Not a workbook at all: the window's message says all there is to say.
            return report;
        }
        std::vector<LayoutFinding> layout;
        tables = read_prop_tables(*book, {}, LayoutCheck::listing_into(layout));
        for (LayoutFinding& f : layout) {
            report.findings.push_back(Finding{f.kind, Finding::Severity::Error, std::move(f.sheet),
                                              f.row, 0, std::move(f.message)});
        }
        try {
            names = prop_names(tables);
        } catch (const CatalogueError&) {
            // The cells that spoil the names are findings already.
            names.clear();
        }
    }

    check_static(path, tables, report);
    check_points(tables, report.findings);
    check_measured_values(tables, report.findings);
    check_propellers(tables, names, report.findings);
    tables.SOURCE = check_sources(path, tables.DIAMETER.size(), report);
    for (DataWarning& w : data_warnings(tables, names)) {
        report.findings.push_back(Finding{w.kind, Finding::Severity::Warning, w.sheet, w.row,
                                          w.propeller + 1, std::move(w.message), w.first_row,
                                          w.last_row});
    }
    report.summary = summarize(tables);
    report.summary.static_propellers = static_propellers(tables);
    report.summary.static_points = tables.S_RPM.size();
    return report;
}

}  // namespace quorrin
