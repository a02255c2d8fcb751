/*
 * Turns a list of files and folders into one propeller catalogue and a text report. Each file is
 * first judged by its opening lines, then parsed in full, and its points go into a StandBook
 * shared by all inputs, which merges tables of the same propeller and tells how many points were
 * exact repeats. A SheetRoom, also shared, is charged for points while parsing and credited for
 * the repeats afterwards. Counts are kept per input path for its report line, while merges and
 * skipped files are also gathered over the whole run for the closing lines and the final error.
 */
#include "core/catalogue/importers/apc_import.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sstream>
#include <unordered_set>

#include "core/catalogue/importers/apc_table.h"
#include "core/catalogue/importers/import_summary.h"
#include "core/catalogue/importers/stand_book.h"
#include "core/catalogue/sheet_room.h"
#include "core/errors.h"
#include "core/input_file.h"

namespace quorrin::apc {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& path, const std::string& what) {
    throw CatalogueError(path.string() + ": " + what);
}

// Yields an empty string for zero, which listed() then drops, so a count of nothing leaves no
// trace in the report.
std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return n == 0 ? std::string() : plural(n, one, many);
}

// "a, b and c" of the parts that are not empty.
std::string listed(const std::vector<std::string>& parts) {
    // Empty parts are removed before joining because the separator depends on which part is last:
    // "a", "", "b", "c" becomes "a, b and c", with " and " chosen when i + 1 reaches the kept
    // count of 3.
    std::vector<std::string> kept;
    std::copy_if(parts.begin(), parts.end(), std::back_inserter(kept),
                 [](const std::string& part) { return !part.empty(); });
    std::string out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == kept.size() ? " and " : ", ") + kept[i];
    }
    return out;
}

}  // namespace

Import import_tables(const std::vector<fs::path>& paths, const ImportOptions& options) {
    // All paths are expanded before the first file is read, so a path that cannot be listed stops
    // the run before any parsing. files[p] stays parallel to paths[p].
    std::vector<std::vector<fs::path>> files;
    for (const fs::path& path : paths) {
        files.push_back(files_of_path(path, [](const fs::path&) { return true; }));
    }
    StandBook book;
    std::ostringstream report;
    std::vector<std::string> merges;
    std::size_t merge_repeats = 0;
    // Declared outside the loop over paths, so a propeller met under one path counts as a merge
    // when it turns up again under another.
    std::unordered_set<StandPropeller, StandPropellerHash> seen;  // each propeller read
    SheetRoom room;
    std::size_t all_tables = 0;
    std::vector<std::string> all_strays;
    for (std::size_t p = 0; p < paths.size(); ++p) {
        // A path given as a file expands to exactly itself. A folder with a single file also has
        // size 1, but its entry differs from the folder's path, so the second test still tells
        // them apart.
        const bool folder = files[p].size() != 1 || files[p].front() != paths[p];
        std::size_t tables = 0;
        std::size_t points = 0;
        std::size_t static_points = 0;
        Table dropped;  // the counts only
        std::vector<std::string> strays;
        std::vector<std::string> read;
        for (const fs::path& file : files[p]) {
            // Told apart by their first lines; the text of a table is then checked whole
            // (a stray file is skipped whatever its bytes).
            const std::string bytes = read_input_bytes(file);
            if (!looks_like_table(bytes)) {
                // A UTF-16 file named directly goes to checked_text for its encoding error,
                // whereas one found inside a folder is only a stray.
                if (is_utf16_text(bytes) && !folder) {
                    checked_text(bytes, file.string());  // names the file and its encoding
                }
                const std::string why =
                    is_utf16_text(bytes) ? "UTF-16 text (it starts with a UTF-16 byte order mark), "
                                           "where a performance table is UTF-8"
                                         : "not a performance table (a size such as 10.5x4.5 on "
                                           "line 1 and \"PROP RPM =\" lines)";
                if (options.strict) {
                    fail(file, why + " (" + options.strict_name + ")");
                }
                strays.push_back(file.string() + ": " + why);
                all_strays.push_back(strays.back());
                continue;
            }
            // The file's name becomes catalogue text, the propeller's SOURCE.
            check_input_name(file.filename().string(), file.string());
            // The room is charged here for each point as it is parsed, before anyone knows which
            // of them repeat points already in the book.
            Table table =
                parse_table(std::string(checked_text(bytes, file.string())), file.string(), &room);
            // The model suffix (10x7E, 9x6SF) is part of what to buy: named after the make.
            table.propeller.family =
                table.propeller.variant.empty() ? family : family + (" " + table.propeller.variant);
            table.propeller.variant.clear();
            ++tables;
            dropped.rows += table.rows;
            dropped.cut_short += table.cut_short;
            dropped.static_rows += table.static_rows;
            dropped.no_efficiency += table.no_efficiency;
            dropped.no_power += table.no_power;
            // add() returns how many points were exact repeats, so a table of 30 points with 4
            // repeats adds 26 to the count for this path.
            std::size_t repeats =
                book.add(table.propeller, table.points, source_kind, file.filename().string());
            points += table.points.size() - repeats;
            const std::size_t static_repeats = book.add_static(
                table.propeller, table.static_points, source_kind, file.filename().string());
            static_points += table.static_points.size() - static_repeats;
            // Exact repeats take no row of the sheets.
            room.release(repeats, static_repeats);
            repeats += static_repeats;
            // insert() reports false for a propeller already in the set. The repeats then count
            // towards the merge line; repeats in the first table of a propeller lower only the
            // point count.
            if (!seen.insert(table.propeller).second) {
                merges.push_back(file.string());
                merge_repeats += repeats;
            }
            read.push_back(file.string());
        }
        all_tables += tables;
        // A folder with files but no table is an error even when other inputs are good. An empty
        // folder passes and is reported with zero tables, as is a single file that was skipped.
        if (tables == 0 && folder && !files[p].empty()) {
            fail(paths[p],
                 "no performance table found in the folder; skipped " + skipped_files(strays));
        }
        report << paths[p].string() << ": " << plural(tables, "table", "tables") << ", "
               << plural(points, "point", "points");
        if (static_points > 0) {
            report << " and " << plural(static_points, "static point", "static points");
        }
        const std::string skipped =
            listed({counted(dropped.static_rows, "static row (V = 0)", "static rows (V = 0)"),
                    counted(dropped.no_efficiency, "row with Pe <= 0", "rows with Pe <= 0"),
                    counted(dropped.no_power, "row with no power", "rows with no power"),
                    counted(dropped.cut_short, "row cut short", "rows cut short")});
        if (!skipped.empty()) {
            report << "; dropped " << skipped;
        }
        if (!strays.empty()) {
            report << "; skipped " << plural(strays.size(), "file", "files");
        }
        report << "\n";
        for (const std::string& stray : strays) {
            report << "  skipped " << stray << "\n";
        }
        if (options.verbose) {
            for (const std::string& file : read) {
                report << "  read " << file << "\n";
            }
        }
    }
    if (!merges.empty()) {
        report << "merged " << plural(merges.size(), "table", "tables")
               << " of a propeller already read";
        if (merge_repeats > 0) {
            report << ", dropping " << plural(merge_repeats, "exact repeat", "exact repeats");
        }
        report << "\n";
        if (options.verbose) {
            for (const std::string& file : merges) {
                report << "  merged " << file << "\n";
            }
        }
    }
    // Static points count as a result only if some belong to a propeller with more than one RPM.
    // With no ordinary points and 3 static points, all of single-speed propellers, 3 == 3 and the
    // import is refused.
    if (book.points() == 0 && book.static_points() == book.single_speed_static_points()) {
        std::string why = all_tables == 0
                              ? std::string("no performance table among the inputs")
                              : plural(all_tables, "table", "tables") +
                                    " read, without a row that gives a point (V above 0, "
                                    "Pe and PWR (W) above 0) or a static curve of two RPMs";
        if (!all_strays.empty()) {
            why += "; skipped " + skipped_files(all_strays);
        }
        throw CatalogueError(paths.front().string() +
                             (paths.size() > 1 ? " and the other inputs" : std::string()) +
                             ": no point left to import: " + why);
    }
    // Reached only when something else is left to import, so these points are reported as left out
    // rather than raised as an error.
    if (const std::size_t single = book.single_speed_static_points(); single > 0) {
        report << "left out " << plural(single, "static point", "static points")
               << " of propellers with one RPM block only (a static curve needs two)\n";
    }
    Import out;
    out.tables = book.tables();
    // The report is copied out of the stream only after this line, which keeps the catalogue
    // summary last.
    report << "catalogue: " << catalogue_summary(out.tables) << "\n";
    out.report = report.str();
    return out;
}

}  // namespace quorrin::apc
