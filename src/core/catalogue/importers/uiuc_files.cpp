// The text of UIUC run files and of the volume CSV exports.
#include "core/catalogue/importers/uiuc_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/catalogue/importers/text_lines.h"
#include "core/errors.h"
#include "core/quoted_field.h"

namespace quorrin::uiuc {

namespace {

// Ends the parse by throwing, so code after a failed check can rely on the check having held.
[[noreturn]] void fail(const std::string& file, std::size_t line, const std::string& what) {
    throw CatalogueError(line_location(file, line) + ": " + what);
}

std::string quoted(std::string_view s) {
    return quoted_field(s);
}

// Bounds and messages come from measured_value; column only names the value in the error.
double number(std::string_view text, const char* column, const std::string& file,
              std::size_t line) {
    return measured_value(text, "column ", column, file, line);
}

// The comma-separated fields of line, trimmed of blanks, into out (its storage kept, so that
// a file's rows reuse one vector).
void fields(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t start = 0;
    // A line with n commas gives n + 1 fields: "a,,b," gives "a", "", "b" and "", and an empty
    // line gives one empty field. A row's field count can therefore be compared with the header's.
    while (true) {
        const std::size_t at = line.find(',', start);
        std::string_view field = line.substr(start, at == std::string_view::npos ? at : at - start);
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) {
            field.remove_suffix(1);
        }
        while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) {
            field.remove_prefix(1);
        }
        out.push_back(field);
        if (at == std::string_view::npos) {
            return;
        }
        start = at + 1;
    }
}

// The fields are views into line, whose characters must outlive the result.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    fields(line, out);
    return out;
}

// Returning false from the callback stops the walk after one line, so a large export is not
// scanned further. The result is empty for an empty text.
std::string first_line(const std::string& text) {
    std::string out;
    for_each_line(text, [&](std::string_view line, std::size_t) {
        out = line;
        return false;
    });
    if (out.size() >= 3 && out.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        out.erase(0, 3);  // a UTF-8 byte order mark
    }
    return out;
}

}  // namespace

namespace {

std::string_view without_bom(std::string_view line, std::size_t n) {
    if (n == 1 && line.starts_with("\xEF\xBB\xBF")) {
        line.remove_prefix(3);
    }
    return line;
}

// "RPM average = 3030": the words RPM and average (any case), '=' and the number, with or
// without blanks around '='. Gives the number's text, or nothing for another line.
std::optional<std::string_view> rpm_average_text(std::string_view line) {
    // Both helpers consume line from the front through their reference capture, so the calls below
    // must stay in the order of the text.
    auto skip_blanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
    };
    auto take_word = [&line](std::string_view word) {
        if (line.size() < word.size()) {
            return false;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            const char c = line[i];
            // Only the text's letters are lowered, so word must be given in lower case; '=' is
            // compared as it stands.
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i]) {
                return false;
            }
        }
        line.remove_prefix(word.size());
        return true;
    };
    skip_blanks();
    if (!take_word("rpm")) {
        return std::nullopt;
    }
    // The length before and after skipping shows whether a blank was there: "RPM average" passes,
    // "RPMaverage" does not.
    const std::size_t before_blank = line.size();
    skip_blanks();
    if (line.size() == before_blank || !take_word("average")) {
        return std::nullopt;
    }
    skip_blanks();
    if (!take_word("=")) {
        return std::nullopt;
    }
    skip_blanks();
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    // May be an empty view, as for "RPM average ="; that still counts as an average line, and
    // parse_run_file then refuses the missing number.
    return line;
}

}  // namespace

// Reads in two states: until the header is found, blank lines and one RPM average line may come;
// after it each line that is not blank must be a point. A null room skips the calls that take room
// for points.
RunFile parse_run_file(const std::string& text, const std::string& file, SheetRoom* room) {
    static constexpr const char* kColumns[] = {"J", "CT", "CP", "eta"};
    RunFile out;
    bool header = false;
    for_each_line(text, [&](std::string_view raw, std::size_t n) {
        const std::string_view line = without_bom(raw, n);
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) {
            return true;
        }
        if (!header) {
            // Looked for only above the header. Below it, "RPM average = 3030" is a row of four
            // words and fails because "RPM" is no number for J.
            if (const std::optional<std::string_view> average = rpm_average_text(line)) {
                if (out.rpm_average) {
                    fail(file, n,
                         "a second \"RPM average\" line (the first is line " +
                             std::to_string(out.rpm_average_line) + "); a run has one");
                }
                const double rpm = number(*average, "RPM average", file, n);
                if (!(rpm > 0.0)) {
                    fail(file, n, "the RPM average " + quoted_field(*average) + " is not positive");
                }
                out.rpm_average = rpm;
                out.rpm_average_line = n;
                return true;
            }
            // The size is tested first, since std::equal would otherwise read past the four names
            // of kColumns on a longer line.
            if (w.size() != 4 || !std::equal(w.begin(), w.end(), std::begin(kColumns))) {
                fail(file, n, "the header is not \"J CT CP eta\" (not a UIUC run file)");
            }
            header = true;
            return true;
        }
        if (w.size() != 4) {
            fail(file, n, std::to_string(w.size()) + " columns where a run file has 4");
        }
        RawPoint p;
        p.J = number(w[0], "J", file, n);
        p.CT = number(w[1], "CT", file, n);
        p.CP = number(w[2], "CP", file, n);
        p.eta = number(w[3], "eta", file, n);
        // Room is taken only for points with J and eta above 0, and before the point is stored. A
        // point with eta -0.1 is still returned, without a call to room.
        if (room != nullptr && p.J > 0.0 && p.eta > 0.0) {
            room->take_point(file, n);
        }
        out.points.push_back(p);
        return true;
    });
    // A wrong header has already failed inside the loop, so this is reached only when no line was
    // tried as one.
    if (!header) {
        fail(file, 1, "empty file, where a run file starts with the header \"J CT CP eta\"");
    }
    if (out.points.empty()) {
        fail(file, 2, "no points below the header");
    }
    return out;
}

// Works as parse_run_file does, with three columns and no RPM average line: here such a line fails
// as a wrong header.
std::vector<RawStatic> parse_static_file(const std::string& text, const std::string& file,
                                         SheetRoom* room) {
    std::vector<RawStatic> out;
    bool header = false;
    for_each_line(text, [&](std::string_view raw, std::size_t n) {
        const std::string_view line = without_bom(raw, n);
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) {
            return true;
        }
        if (!header) {
            if (w.size() != 3 || w[0] != "RPM" || w[1] != "CT" || w[2] != "CP") {
                fail(file, n, "the header is not \"RPM CT CP\" (not a UIUC static file)");
            }
            header = true;
            return true;
        }
        if (w.size() != 3) {
            fail(file, n, std::to_string(w.size()) + " columns where a static file has 3");
        }
        const RawStatic p{number(w[0], "RPM", file, n), number(w[1], "CT", file, n),
                          number(w[2], "CP", file, n)};
        // All three values must be above 0 for the point to take room; other points are returned
        // all the same.
        if (room != nullptr && p.rpm > 0.0 && p.CT > 0.0 && p.CP > 0.0) {
            room->take_static_point(file, n);
        }
        out.push_back(p);
        return true;
    });
    if (!header) {
        fail(file, 1, "empty file, where a static file starts with the header \"RPM CT CP\"");
    }
    if (out.empty()) {
        fail(file, 2, "no points below the header");
    }
    return out;
}

// The first line that is neither blank nor an RPM average decides the kind, and the walk stops
// there. Empty remains when no line decides.
TextKind text_kind(const std::string& text) {
    TextKind kind = TextKind::Empty;
    for_each_line(text, [&](std::string_view raw, std::size_t n) {
        const std::string_view line = without_bom(raw, n);
        const std::vector<std::string_view> w = words(line);
        // An average line may stand above a run file's header, so it must not settle the kind.
        if (w.empty() || rpm_average_text(line)) {
            return true;
        }
        if (w.size() == 4 && w[0] == "J" && w[1] == "CT" && w[2] == "CP" && w[3] == "eta") {
            kind = TextKind::Run;
        } else if (w.size() >= 3 && w[0] == "RPM" && w[1] == "CT" && w[2] == "CP") {
            kind = TextKind::Static;
        } else if (w[0] == "r/R") {
            kind = TextKind::Geometry;
        } else {
            kind = TextKind::Other;
        }
        return false;
    });
    return kind;
}

// Judges by the first line alone: names must match in case, while their order and further columns
// do not matter. A blank first line gives Other.
CsvKind csv_kind(const std::string& text) {
    // Kept in a named local because header holds views into it.
    const std::string line = first_line(text);
    const std::vector<std::string_view> header = fields(line);
    auto has = [&](std::string_view name) {
        return std::find(header.begin(), header.end(), name) != header.end();
    };
    if (has("PropName") && has("J") && has("N") && has("CT") && has("CP") && has("eta")) {
        return CsvKind::VolumeExport;
    }
    if (has("BladeName") && has("r/R") && has("beta")) {
        return CsvKind::Geometry;
    }
    return CsvKind::Other;
}

// Finds the columns by name in the first line, then groups consecutive rows into runs, splitting
// each run's rows into static points and the rest. Rows whose name parse_prop_name cannot read are
// counted by name in no_size.
VolumeExport parse_volume_export(std::string_view text, const std::string& file, SheetRoom* room) {
    VolumeExport out;
    std::size_t columns = 0;
    std::size_t name_at = 0, j_at = 0, n_at = 0, ct_at = 0, cp_at = 0, eta_at = 0;
    std::string last_name;
    std::optional<Propeller> last_propeller;
    std::vector<std::string_view> f;                          // the fields of a row
    std::unordered_map<std::string, std::size_t> no_size_at;  // out.no_size by name
    for_each_line(text, [&](std::string_view line, std::size_t n) {
        // Zero columns means that the header is still to be read; fields gives at least one field,
        // so the count is above 0 afterwards.
        if (columns == 0) {
            std::string h(line);
            if (h.size() >= 3 && h.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                h.erase(0, 3);
            }
            // names holds views into h, which ends with this call; only the positions are kept for
            // the rows.
            const std::vector<std::string_view> names = fields(h);
            auto column = [&](std::string_view name) {
                const auto it = std::find(names.begin(), names.end(), name);
                if (it == names.end()) {
                    fail(file, n, "no column " + std::string(name) + " in the header");
                }
                return static_cast<std::size_t>(it - names.begin());
            };
            name_at = column("PropName");
            j_at = column("J");
            n_at = column("N");
            ct_at = column("CT");
            cp_at = column("CP");
            eta_at = column("eta");
            columns = names.size();
            return true;
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            return true;  // a blank line
        }
        fields(line, f);
        if (f.size() != columns) {
            fail(file, n,
                 std::to_string(f.size()) + " columns where the header has " +
                     std::to_string(columns));
        }
        // A propeller's rows follow one another: its name is parsed once.
        if (f[name_at] != last_name) {
            last_name = f[name_at];
            last_propeller = parse_prop_name(last_name);
        }
        if (!last_propeller) {
            // The index offered is the slot a new name would get, and emplace keeps the old one
            // for a known name. Rows A, B, A use slots 0, 1, 0 and leave the counts 2 and 1, in
            // order of first appearance. The row's numbers are not read.
            const auto [at, fresh] = no_size_at.emplace(last_name, out.no_size.size());
            if (fresh) {
                out.no_size.emplace_back(last_name, 0);
            }
            ++out.no_size[at->second].second;
            return true;
        }
        const double rpm = number(f[n_at], "N", file, n);
        if (!(rpm > 0.0)) {
            fail(file, n, "column N: the run's RPM " + quoted(f[n_at]) + " is not positive");
        }
        RawPoint p;
        p.J = number(f[j_at], "J", file, n);
        p.CT = number(f[ct_at], "CT", file, n);
        p.CP = number(f[cp_at], "CP", file, n);
        p.eta = number(f[eta_at], "eta", file, n);
        // Compares with the last run only, so rows must be grouped to share one: RPMs 3000, 3000,
        // 4000, 3000 of one propeller give three runs. The empty test comes first because back()
        // needs an element.
        if (out.runs.empty() || !(out.runs.back().propeller == *last_propeller) ||
            out.runs.back().rpm != rpm) {
            out.runs.push_back(Run{*last_propeller, rpm, {}, {}});
        }
        // A row at J 0 is static and its eta, though read and checked, is not kept. A negative J
        // goes to points without taking room.
        if (p.J == 0.0) {
            if (room != nullptr && p.CT > 0.0 && p.CP > 0.0) {
                room->take_static_point(file, n);
            }
            out.runs.back().static_points.push_back(RawStatic{rpm, p.CT, p.CP});
        } else {
            if (room != nullptr && p.J > 0.0 && p.eta > 0.0) {
                room->take_point(file, n);
            }
            out.runs.back().points.push_back(p);
        }
        return true;
    });
    // Reached only for a text without a single character, since even a blank first line is read as
    // a header and fails there. A header with no rows gives an export without runs.
    if (columns == 0) {
        fail(file, 1, "empty file, where a volume export starts with its header");
    }
    return out;
}

}  // namespace quorrin::uiuc
