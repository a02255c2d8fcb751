/*
 * Turns a list of CSV files into one set of catalogue tables plus lines of report text. The files
 * are read first, and the headers then choose one of two paths for the whole list: one exported
 * table is enough to send everything to import_exported, otherwise import_stand takes it. The
 * exported path sorts the tables by header and leaves the reading to read_exported_csv. The stand
 * path parses file after file with read_stand_csv, gathers the propellers in one StandBook and
 * takes the tables from it after the last file. Faults are thrown, so a caller gets either a
 * complete result or none.
 */
#include "core/catalogue/importers/csv_import.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "core/catalogue/cell_text.h"
#include "core/catalogue/importers/exported_csv.h"
#include "core/catalogue/importers/import_summary.h"
#include "core/catalogue/importers/stand_book.h"
#include "core/catalogue/static_sheets.h"
#include "core/catalogue/writer.h"
#include "core/errors.h"
#include "core/input_file.h"
#include "core/name_text.h"
#include "core/number_text.h"
#include "core/quoted_field.h"
#include "core/trim.h"

namespace quorrin {

namespace {

// Joins the parts as they appear in the report: with whole_text giving 10, a pitch of 4.5 and a
// variant of E the label is "10x4.5 E". An empty variant leaves no trailing space.
std::string propeller_label(const StandPropeller& p) {
    std::string out = whole_text(p.diameter) + "x" + p.pitch;
    if (!p.variant.empty()) {
        out += " " + p.variant;
    }
    return out;
}

// Needs at least one table, since the messages below use tables.front(); import_csv_files sees to
// that. The three pointers refer into the vector, and the header alone decides the slot, so the
// files may be given in any order.
CsvImport import_exported(const std::vector<CsvTable>& tables, const StandOptions& options) {
    const CsvTable* propellers = nullptr;
    const CsvTable* points = nullptr;
    const CsvTable* static_points = nullptr;
    const auto name_of = [](ExportedTable kind) {
        return kind == ExportedTable::Propellers ? "propellers"
               : kind == ExportedTable::Points   ? "points"
                                                 : "static points";
    };
    for (const CsvTable& table : tables) {
        const ExportedTable kind = exported_table_kind(table);
        if (kind == ExportedTable::None) {
            throw CatalogueError(line_location(table.display_name, 1) + ": " +
                                 exported_headers_text() +
                                 "; an exported catalogue is read back from its tables "
                                 "alone, with no other file beside them");
        }
        // A reference to the chosen pointer, so that the assignment at the end of the loop fills
        // the right slot. None has been thrown out above, which leaves Static for the last branch.
        const CsvTable*& slot = kind == ExportedTable::Propellers ? propellers
                                : kind == ExportedTable::Points   ? points
                                                                  : static_points;
        if (slot != nullptr) {
            throw CatalogueError(table.display_name + ": a second exported " + name_of(kind) +
                                 " table (the first is " + slot->display_name + ")");
        }
        slot = &table;
    }
    // The message is worded from the first table given. With points and static points but no
    // propellers, in that order, it says that a points table needs its propellers table; with a
    // static table alone, it asks for both.
    if (propellers == nullptr || points == nullptr) {
        const CsvTable& given = tables.front();
        const ExportedTable kind = exported_table_kind(given);
        throw CatalogueError(given.display_name + ": an exported " + name_of(kind) +
                             " table needs its " +
                             (propellers == nullptr && points == nullptr ? "propellers and points"
                              : propellers == nullptr                    ? "propellers"
                                                                         : "points") +
                             " table beside it on the command line");
    }
    // Comes after the check for missing tables, so propellers can be dereferenced here.
    if (options.diameter || options.density || options.poles) {
        const StandOptions::Names& names = options.names;
        throw CatalogueError(propellers->display_name + ": " + names.diameter + ", " + names.pitch +
                             ", " + names.density + " and " + names.poles +
                             " apply to test-stand files, not to an exported catalogue");
    }
    CsvImport result;
    // static_points may still be null, which read_exported_csv takes as a book without a static
    // table.
    result.tables = read_exported_csv(*propellers, *points, static_points);
    const std::size_t rows = result.tables.point_rows();
    std::string line = propellers->display_name + ", " + points->display_name;
    if (static_points != nullptr) {
        line += ", " + static_points->display_name;
    }
    line += ": exported catalogue, " +
            plural(result.tables.DIAMETER.size(), "propeller", "propellers") + ", " +
            plural(rows, "point", "points");
    // Tests whether the file was given, not whether it had rows, so a static table with nothing
    // below its header is still reported.
    if (static_points != nullptr) {
        line += ", " + plural(static_propellers(result.tables), "propeller", "propellers") +
                " with " + plural(result.tables.S_RPM.size(), "static point", "static points");
    }
    result.report.push_back(line);
    return result;
}

// The file's propellers that have static points only.
CsvImport import_stand(const std::vector<CsvTable>& tables, const StandOptions& options) {
    CsvImport result;
    // Shared by all the files, like the three totals below it: the sheet limit, the list of unused
    // columns and the closing checks concern the whole import.
    StandBook book;
    std::vector<std::string> unused;
    // Keyed by reason, so that the same reason in several files adds up to one count, listed in a
    // fixed order in the error text.
    std::map<std::string, std::size_t> all_dropped;
    std::size_t all_rows = 0;
    for (const CsvTable& table : tables) {
        // The file's name becomes catalogue text, the propeller's SOURCE.
        check_input_name(std::filesystem::path(table.display_name).filename().string(),
                         table.display_name);
        StandFileResult file = read_stand_csv(table, options);
        std::size_t points = 0;
        std::size_t repeats = 0;
        std::string labels;
        const std::string input = std::filesystem::path(table.display_name).filename().string();
        // A propeller with both forward and static points is counted twice here, so the sum is an
        // upper bound on the propellers this file brings.
        book.reserve(file.propellers.size() + file.static_points.size());
        for (auto& [propeller, measured] : file.propellers) {
            // The size is taken before the move below, after which the contents of measured cannot
            // be relied on.
            points += measured.size();
            repeats +=
                book.add(propeller, std::move(measured), "test-stand export, measured", input);
            labels += (labels.empty() ? "" : ", ") + propeller_label(propeller);
        }
        std::size_t static_points = 0;
        std::size_t static_repeats = 0;
        // The propellers with forward-flight points, for a hash lookup a static propeller.
        std::unordered_set<StandPropeller, StandPropellerHash> measured_forward;
        if (!file.static_points.empty()) {
            for (const auto& entry : file.propellers) {
                measured_forward.insert(entry.first);
            }
        }
        std::size_t static_only = 0;  // propellers with static points alone
        for (auto& [propeller, measured] : file.static_points) {
            static_points += measured.size();
            static_repeats += book.add_static(propeller, std::move(measured),
                                              "test-stand export, measured", input);
            // Propellers with both kinds of point got their label in the loop above. Forward
            // points for A and B with static points for B and C give the labels A, B, C, a
            // static_only of 1, and 2 + 1 = 3 propellers in the report.
            if (!measured_forward.contains(propeller)) {
                labels += (labels.empty() ? "" : ", ") + propeller_label(propeller);
                ++static_only;
            }
        }
        // From here repeats covers both kinds, while static_repeats stays separate for the static
        // count. With 40 forward and 10 static points, of which 3 and 2 are repeats, the line
        // reports 45 points, 8 of them static.
        repeats += static_repeats;
        // Checked after each file, so that the message names the file that took the total past the
        // limit. A total equal to the limit passes.
        if (book.points() > max_value_rows) {
            throw CatalogueError(table.display_name + ": with the files before it, " +
                                 std::to_string(book.points()) +
                                 " measured points, more than a catalogue sheet holds (" +
                                 std::to_string(max_value_rows) + ")");
        }
        std::string line = table.display_name + ": " + plural(file.rows, "row", "rows") + ", " +
                           plural(file.propellers.size() + static_only, "propeller", "propellers") +
                           (labels.empty() ? "" : " (" + labels + ")") + ", " +
                           plural(points + static_points - repeats, "point", "points");
        if (static_points > 0) {
            line += " (" + plural(static_points - static_repeats, "static point", "static points") +
                    ")";
        }
        std::string dropped;
        all_rows += file.rows;
        for (const auto& [reason, count] : file.dropped) {
            dropped += (dropped.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
            all_dropped[reason] += count;
        }
        // Repeats appear in this file's line but stay out of all_dropped, because a repeated point
        // is in the book already and cannot be the reason that nothing was left to import.
        if (repeats > 0) {
            dropped += (dropped.empty() ? "" : ", ") +
                       plural(repeats, "exact repeat", "exact repeats") + " of points already read";
        }
        line += dropped.empty() ? "" : "; dropped: " + dropped;
        line += "; air density " + file.density_source;
        result.report.push_back(line);
        for (const std::string& note : file.notes) {
            result.report.push_back(table.display_name + ": " + note);
        }
        for (const std::string& column : file.unused_columns) {
            // The linear search keeps the columns in the order they were first met and lists a
            // name shared by several files once.
            if (std::find(unused.begin(), unused.end(), column) == unused.end()) {
                unused.push_back(column);
            }
        }
    }
    if (!unused.empty()) {
        std::string line = "columns not used:";
        for (const std::string& column : unused) {
            // The line ends in a colon only before the first column; after that it ends in a
            // closing quote, even when a column's own name ends in a colon.
            line += (line.back() == ':' ? " \"" : ", \"") + column + "\"";
        }
        result.report.push_back(line);
    }
    // Asked once all the files are in the book, since a later file may hold the same propeller at
    // another RPM.
    const std::size_t single_speed = book.single_speed_static_points();
    if (single_speed > 0) {
        all_dropped["static " + std::string(single_speed == 1 ? "point" : "points") +
                    " of a propeller measured at one RPM only (a static curve needs two)"] +=
            single_speed;
    }
    // Nothing is left when there are no forward points and each static point belongs to a
    // single-speed propeller. Three static points with three single-speed ones fail here; five
    // with three go on. An import without any point gives 0 == 0 and fails too.
    if (book.points() == 0 && book.static_points() == single_speed) {
        std::string why;
        std::size_t dropped = 0;
        for (const auto& [reason, count] : all_dropped) {
            why += (why.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
            dropped += count;
        }
        throw CatalogueError(
            tables.front().display_name +
            (tables.size() > 1 ? " and the other files" : std::string()) +
            ": no measured point left to import: " + plural(all_rows, "row", "rows") +
            (all_rows == 0 ? " below the header"
                           : ", " + plural(dropped, "row", "rows") + " dropped (" + why + ")"));
    }
    result.tables = book.tables();
    if (single_speed > 0) {
        result.report.push_back(
            "left out " + plural(single_speed, "static point", "static points") +
            " of propellers measured at one RPM only (a static curve needs two)");
    }
    result.report.push_back("in all: " + catalogue_summary(result.tables));
    return result;
}

// The pitch text the options give the propeller of every row becomes its name, so it is
// held to what a name may be, and refused naming the option before any file is read.
void check_pitch_option(const StandOptions& options) {
    // Text made only of blanks trims to nothing and is refused as empty. The view points into
    // options.pitch and copies nothing.
    const std::string_view pitch = trimmed(options.pitch);
    const std::string& option = options.names.pitch;
    if (pitch.empty()) {
        throw InputError(option + ": the pitch text is empty (give the pitch, such as 6 or 4.5)");
    }
    // Both checks return a description of what is wrong, and an empty string means that the text
    // passed.
    if (const std::string problem = cell_text_problem(pitch, max_name_characters);
        !problem.empty()) {
        throw InputError(option + ": the text " + problem);
    }
    if (const std::string bad = forbidden_in_name(pitch); !bad.empty()) {
        throw InputError(option + ": the text " + quoted_field(pitch) + " holds the character " +
                         bad +
                         " (a control character or a byte order mark), which no name may hold");
    }
}

}  // namespace

CsvImport import_csv_files(const std::vector<std::filesystem::path>& files,
                           const StandOptions& options) {
    if (files.empty()) {
        throw CatalogueError("no CSV file given");
    }
    if (options.diameter) {
        check_pitch_option(options);
    }
    std::vector<CsvTable> tables;
    bool any_exported = false;
    for (const std::filesystem::path& path : files) {
        tables.push_back(read_csv_file(path));
        // A table without records has no header to tell its kind by, so it is refused before it is
        // classified.
        if (tables.back().records.empty()) {
            throw CatalogueError(line_location(path.string(), 1) +
                                 ": the file is empty (no header row)");
        }
        // Once set, the flag stays set and later headers are not examined here; import_exported
        // classifies each table again.
        any_exported = any_exported || exported_table_kind(tables.back()) != ExportedTable::None;
    }
    // A stand file mixed in with exported tables also goes to import_exported, which refuses it by
    // name instead of merging the two kinds.
    return any_exported ? import_exported(tables, options) : import_stand(tables, options);
}

}  // namespace quorrin
