// Import of UIUC propeller data: finds the files, reads them, drops the points that cannot
// be used, gathers each propeller's runs from all inputs and builds the tables.
#include "core/catalogue/importers/uiuc_import.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "core/catalogue/importers/import_summary.h"
#include "core/catalogue/importers/uiuc_files.h"
#include "core/catalogue/importers/uiuc_tables.h"
#include "core/errors.h"
#include "core/input_file.h"
#include "core/number_text.h"

namespace quorrin::uiuc {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& path, const std::string& what) {
    throw CatalogueError(path.string() + ": " + what);
}

bool has_extension(const fs::path& path, const char* extension) {
    std::string e = path.extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e == extension;
}

// The last name of a path given: "raw" of "data/uiuc/raw/".
std::string last_name(const std::string& path) {
    fs::path p = fs::path(path).lexically_normal();
    if (p.filename().empty()) {
        p = p.parent_path();
    }
    return p.filename().empty() ? path : p.filename().string();
}

// How far a run file's "RPM average" may lie from the RPM of its name, as a fraction of the
// latter, before it is warned of: a mean over a run stays within a few percent of its
// nominal speed.
constexpr double max_rpm_average_deviation = 0.10;

constexpr const char* utf16_reason =
    "UTF-16 text (it starts with a UTF-16 byte order mark), where the data files are UTF-8";

using PointKey = std::array<double, 5>;  // rpm, J, CT, CP, eta

struct PropellerState {
    Gathered gathered;
    std::map<PointKey, std::size_t> seen;  // each point's first input
    std::set<RawStatic> seen_static;
    std::vector<std::size_t> inputs;  // inputs with points, in order
    std::size_t merge_repeats = 0;
    // The last source that counted this propeller among its own (the runs come source by
    // source).
    std::size_t counted_in = static_cast<std::size_t>(-1);
};

// Runs by their RPM (those of the propellers of one family whose file names give no size),
// and the latest of them in the order added within 0.5 RPM of a given RPM, found by binary
// search and a table of the latest run over each range of 2^k runs in RPM order: time
// logarithmic in the runs, where a look at each of them made the import quadratic in the
// runs of a family.
class LatestNearRpm {
  public:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    void add(double rpm, std::size_t order) { runs_.emplace_back(rpm, order); }

    // After the last add.
    void finish() {
        std::sort(runs_.begin(), runs_.end());
        latest_.assign(1, {});
        for (const auto& run : runs_) {
            latest_[0].push_back(run.second);
        }
        for (std::size_t span = 2; span <= runs_.size(); span *= 2) {
            const std::vector<std::size_t>& half = latest_.back();
            std::vector<std::size_t> level(runs_.size() - span + 1);
            for (std::size_t i = 0; i < level.size(); ++i) {
                level[i] = std::max(half[i], half[i + span / 2]);
            }
            latest_.push_back(std::move(level));
        }
    }

    // The largest order of the runs whose RPM lies within 0.5 of rpm, none when none does:
    // the same runs as |run - rpm| <= 0.5 picks, the difference rising with the run's RPM.
    std::size_t latest_near(double rpm) const {
        const auto first = std::partition_point(
            runs_.begin(), runs_.end(), [rpm](const auto& r) { return r.first - rpm < -0.5; });
        const auto last = std::partition_point(
            first, runs_.end(), [rpm](const auto& r) { return r.first - rpm <= 0.5; });
        const auto count = static_cast<std::size_t>(last - first);
        if (count == 0) {
            return none;
        }
        std::size_t level = 0;
        while ((std::size_t{2} << level) <= count) {
            ++level;
        }
        const auto i = static_cast<std::size_t>(first - runs_.begin());
        return std::max(latest_[level][i], latest_[level][i + count - (std::size_t{1} << level)]);
    }

  private:
    std::vector<std::pair<double, std::size_t>> runs_;
    std::vector<std::vector<std::size_t>> latest_;  // [k][i]: latest over runs_[i, i + 2^k)
};

class Importer {
  public:
    explicit Importer(const ImportOptions& options) : options_(options) {}

    void add_source(const fs::path& path, const std::vector<fs::path>& files,
                    const Progress& progress, std::size_t& done, std::size_t total) {
        SourceReport report;
        report.path = path.string();
        no_size_index_.clear();  // indexes this source's report alone
        const bool folder = files.size() != 1 || files.front() != path;
        std::size_t run_input = kNone;
        std::size_t static_input = kNone;
        for (const fs::path& file : files) {
            read_file(file, report, run_input, static_input);
            ++done;
            if (progress) {
                progress(done, total);
            }
        }
        if (report.run_files == 0 && report.exports == 0 && report.static_files == 0 && folder) {
            std::vector<std::string> skipped;
            for (const auto& [file, why] : report.strays) {
                skipped.push_back(file + ": " + why);
            }
            fail(path,
                 "no UIUC run files, static files or volume exports found" +
                     (skipped.empty() ? std::string() : "; skipped " + skipped_files(skipped)));
        }
        result_.sources.push_back(std::move(report));
    }

    ImportResult finish() {
        // Each run's propeller as its key_of, made once for both uses.
        std::vector<std::string> keys;
        keys.reserve(pending_.size());
        for (const Pending& pending : pending_) {
            keys.push_back(key_of(pending.run.propeller));
        }
        drop_exported_runs(keys);
        state_of_.reserve(pending_.size());
        // The runs kept, in input order, gathered by propeller.
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            Pending& pending = pending_[i];
            if (!pending.dropped) {
                add_run(std::move(pending.run), std::move(keys[i]), pending.input, pending.source);
            }
        }
        std::vector<Gathered> gathered;
        for (PropellerState& state : propellers_) {
            if (state.inputs.size() > 1) {
                Merge merge{state.gathered.propeller.label(), {}, state.merge_repeats};
                for (const std::size_t i : state.inputs) {
                    merge.inputs.push_back(inputs_[i]);
                }
                result_.merges.push_back(std::move(merge));
            }
            std::size_t points = 0;
            for (const Run& run : state.gathered.runs) {
                points += run.points.size();
            }
            // A static curve needs two RPMs; a single one is left out.
            std::vector<RawStatic>& statics = state.gathered.static_points;
            if (std::all_of(statics.begin(), statics.end(),
                            [&](const RawStatic& p) { return p.rpm == statics.front().rpm; })) {
                result_.single_speed_static += statics.size();
                statics.clear();
            }
            if (points > 0 || !statics.empty()) {
                result_.static_points += statics.size();
                result_.points += points;
                state.gathered.source = "UIUC propeller data, measured";
                for (std::size_t k = 0; k < state.inputs.size(); ++k) {
                    state.gathered.source += (k == 0 ? " (" : ", ") + input_names_[state.inputs[k]];
                }
                state.gathered.source += state.inputs.empty() ? "" : ")";
                gathered.push_back(std::move(state.gathered));
            }
        }
        if (gathered.empty()) {
            std::vector<std::string> skipped;
            for (const SourceReport& source : result_.sources) {
                for (const auto& [file, why] : source.strays) {
                    skipped.push_back(file + ": " + why);
                }
                for (const std::string& file : source.unnamed_runs) {
                    skipped.push_back(file + ": a run table under a name that gives no propeller");
                }
            }
            for (const NoSizePropeller& n : result_.no_size) {
                skipped.push_back(n.stem + ": no size in the name");
            }
            const std::string inputs =
                result_.sources.empty()
                    ? std::string("the inputs")
                    : result_.sources.front().path +
                          (result_.sources.size() > 1 ? " and the other inputs" : std::string());
            throw CatalogueError(
                inputs + ": no propeller with usable points" +
                (skipped.empty() ? std::string() : "; skipped " + skipped_files(skipped)));
        }
        result_.propellers = gathered.size();
        result_.tables = to_tables(std::move(gathered), &result_.labels);
        return std::move(result_);
    }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // A file of no known layout: named in the report, or an error under --strict.
    void stray(const fs::path& file, const std::string& why, SourceReport& report) {
        if (options_.strict) {
            fail(file, why + " (" + options_.strict_name + ")");
        }
        report.strays.emplace_back(file.string(), why);
    }

    void no_size(const fs::path& file, const FileName& name, SourceReport& report) {
        if (options_.strict) {
            fail(file,
                 "the file name gives no usable propeller size (" + options_.strict_name + ")");
        }
        count_no_size(report.no_size_files, name.stem, 1);
        NoSizePropeller& entry = no_size_entry(name.stem);
        ++entry.run_files;
        no_size_runs_.push_back({name.propeller.family, name.rpm, name.stem});
    }

    NoSizePropeller& no_size_entry(const std::string& stem) {
        const auto [found, fresh] = no_size_at_.emplace(stem, result_.no_size.size());
        if (fresh) {
            result_.no_size.push_back(NoSizePropeller{stem, 0, 0, {}});
        }
        return result_.no_size[found->second];
    }

    // The export's runs that run files describe better: each export propeller (an input and
    // a name) whose runs include one at the RPM of a run file of a propeller without size,
    // of the same family, is that propeller under another's size, and is skipped with it;
    // each one that run files describe (Propeller::same_as) gives way to them.
    void drop_exported_runs(const std::vector<std::string>& keys) {
        // Hash lookups throughout, so that the time stays linear in the runs: the run files'
        // propellers by family and diameter (what same_as needs equal), the exports'
        // propellers by input and propeller, the no-size runs by family.
        std::unordered_map<std::string, std::vector<Propeller>> raw;
        std::unordered_set<std::string_view> raw_seen;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const Pending& p = pending_[i];
            // A static file alone describes no forward flight: the export's runs stay.
            if (p.raw && !p.run.points.empty() && raw_seen.insert(keys[i]).second) {
                raw[family_and_diameter(p.run.propeller)].push_back(p.run.propeller);
            }
        }
        // The export's propellers, each with its runs: a chain through next_run from the
        // first (indices into pending_).
        struct Exported {
            std::size_t input;
            const Propeller* propeller;  // its first run's, in pending_
            std::size_t first_run;
            std::size_t last_run;
        };
        std::vector<std::size_t> next_run(pending_.size(), kNone);
        std::vector<Exported> exported;
        std::unordered_map<std::pair<std::size_t, std::string_view>, std::size_t, InputKeyHash>
            exported_at;
        exported_at.reserve(pending_.size());
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const Pending& p = pending_[i];
            if (p.raw) {
                continue;
            }
            const auto [found, fresh] =
                exported_at.emplace(std::pair{p.input, std::string_view(keys[i])}, exported.size());
            if (fresh) {
                exported.push_back({p.input, &p.run.propeller, i, i});
            } else {
                Exported& e = exported[found->second];
                next_run[e.last_run] = i;
                e.last_run = i;
            }
        }
        std::unordered_map<std::string, LatestNearRpm> unsized_of_family;
        for (std::size_t k = 0; k < no_size_runs_.size(); ++k) {
            unsized_of_family[no_size_runs_[k].family].add(no_size_runs_[k].rpm, k);
        }
        for (auto& [family, runs] : unsized_of_family) {
            runs.finish();
        }
        for (const Exported& e : exported) {
            // The latest no-size run of the family at the RPM of the export's latest run that
            // has one.
            const NoSizeRun* unsized = nullptr;
            if (const auto family = unsized_of_family.find(e.propeller->family);
                family != unsized_of_family.end()) {
                for (std::size_t i = e.first_run; i != kNone; i = next_run[i]) {
                    const std::size_t n = family->second.latest_near(pending_[i].run.rpm);
                    if (n != LatestNearRpm::none) {
                        unsized = &no_size_runs_[n];
                    }
                }
            }
            bool described = false;
            if (unsized == nullptr && !raw.empty()) {
                const auto candidates = raw.find(family_and_diameter(*e.propeller));
                described =
                    candidates != raw.end() &&
                    std::any_of(candidates->second.begin(), candidates->second.end(),
                                [&](const Propeller& r) { return r.same_as(*e.propeller); });
            }
            if (unsized == nullptr && !described) {
                continue;
            }
            std::size_t rows = 0;
            for (std::size_t i = e.first_run; i != kNone; i = next_run[i]) {
                rows += pending_[i].run.points.size();
                pending_[i].dropped = true;
            }
            if (unsized != nullptr) {
                NoSizePropeller& entry = no_size_entry(unsized->stem);
                entry.export_rows += rows;
                entry.export_names.push_back(e.propeller->label());
            } else {
                result_.export_rows_dropped += rows;
                ++result_.export_propellers_dropped;
            }
        }
    }

    void read_file(const fs::path& file, SourceReport& report, std::size_t& run_input,
                   std::size_t& static_input) {
        if (has_extension(file, ".csv")) {
            read_csv(file, report);
            return;
        }
        const FileName name = parse_file_name(file.filename().string());
        if (name.kind == FileName::Kind::Static) {
            read_static(file, name, report, static_input);
            return;
        }
        if (name.kind == FileName::Kind::Geometry) {
            ++report.geometry_files;
            report.skipped.push_back(file.string() + ": blade geometry");
            return;
        }
        // Told apart by their first lines; the text of the files taken as data is then
        // checked whole (a stray file is skipped whatever its bytes).
        const std::string text = read_input_bytes(file);
        if (is_utf16_text(text)) {
            // A file the name gives as data, or one given by itself, is refused for its
            // encoding (checked_text names it); another one in a folder is skipped.
            if (name.kind == FileName::Kind::Run || name.kind == FileName::Kind::NoSize ||
                file == fs::path(report.path)) {
                checked_text(text, file.string());
            }
            stray(file, utf16_reason, report);
            return;
        }
        switch (text_kind(text)) {
            case TextKind::Static:
                stray(file,
                      "a static table (RPM CT CP) under a name that gives no static test "
                      "({family}_{size}_static_{test id}.txt)",
                      report);
                return;
            case TextKind::Geometry:
                ++report.geometry_files;
                report.skipped.push_back(file.string() + ": blade geometry");
                return;
            case TextKind::Other:
                stray(file,
                      "not a UIUC data file: its first lines are no run (J CT CP eta), static "
                      "(RPM CT CP) or geometry (r/R ...) table",
                      report);
                return;
            case TextKind::Empty:
                if (name.kind == FileName::Kind::Run) {
                    break;  // a run file left empty is damaged: parse_run_file says so
                }
                stray(file, "an empty file", report);
                return;
            case TextKind::Run:
                break;
        }
        if (name.kind == FileName::Kind::NoSize) {
            no_size(file, name, report);
            return;
        }
        if (name.kind != FileName::Kind::Run) {
            if (options_.strict) {
                fail(file,
                     "a run table under a name that gives no propeller "
                     "({family}_{size}_{test id}_{RPM}.txt) (" +
                         options_.strict_name + ")");
            }
            report.unnamed_runs.push_back(file.string());
            return;
        }
        // The name gives the propeller's family and variant, which become catalogue text.
        check_input_name(file.filename().string(), file.string());
        RunFile parsed =
            parse_run_file(std::string(checked_text(text, file.string())), file.string(), &room_);
        Run run{name.propeller, name.rpm, std::move(parsed.points), {}};
        if (parsed.rpm_average) {
            run.rpm = *parsed.rpm_average;
            ++report.rpm_averages;
            if (std::abs(*parsed.rpm_average - name.rpm) > max_rpm_average_deviation * name.rpm) {
                const std::string doubt =
                    line_location(file.string(), parsed.rpm_average_line) + ": the RPM average " +
                    rounded_text(*parsed.rpm_average, 0) + " is more than " +
                    rounded_text(max_rpm_average_deviation * 100, 0) + " % from the RPM " +
                    rounded_text(name.rpm, 0) + " of the file's name";
                if (options_.strict) {
                    throw CatalogueError(doubt + " (" + options_.strict_name + ")");
                }
                report.rpm_doubts.push_back(doubt + "; the average is used");
            }
        }
        if (run_input == kNone) {
            run_input = inputs_.size();
            inputs_.push_back("run files of " + report.path);
            input_names_.push_back("run files of " + last_name(report.path));
        }
        ++report.run_files;
        pending_.push_back({std::move(run), run_input, result_.sources.size(), true, false});
    }

    // A static file (RPM CT CP) under the propeller its name gives.
    void read_static(const fs::path& file, const FileName& name, SourceReport& report,
                     std::size_t& static_input) {
        if (!name.sized) {
            if (options_.strict) {
                fail(file,
                     "the file name gives no usable propeller size (" + options_.strict_name + ")");
            }
            ++report.static_no_size;
            report.skipped.push_back(file.string() + ": static test without usable size");
            return;
        }
        const std::string text = read_input_bytes(file);
        if (is_utf16_text(text)) {
            checked_text(text, file.string());  // a static file by its name, in UTF-16
        }
        if (text_kind(text) != TextKind::Static) {
            stray(file, "a static file's name over a table that is no static test (RPM CT CP)",
                  report);
            return;
        }
        check_input_name(file.filename().string(), file.string());
        std::vector<RawStatic> points = parse_static_file(
            std::string(checked_text(text, file.string())), file.string(), &room_);
        if (static_input == kNone) {
            static_input = inputs_.size();
            inputs_.push_back("static files of " + report.path);
            input_names_.push_back("static files of " + last_name(report.path));
        }
        ++report.static_files;
        Run run{name.propeller, 0.0, {}, std::move(points)};
        pending_.push_back({std::move(run), static_input, result_.sources.size(), true, false});
    }

    void read_csv(const fs::path& file, SourceReport& report) {
        const std::string text = read_input_bytes(file);
        if (is_utf16_text(text)) {
            if (file == fs::path(report.path)) {
                checked_text(text, file.string());  // given by itself: refused for it
            }
            stray(file, utf16_reason, report);
            return;
        }
        switch (csv_kind(text)) {
            case CsvKind::Geometry:
                ++report.geometry_files;
                report.skipped.push_back(file.string() + ": blade geometry");
                return;
            case CsvKind::Other:
                stray(file,
                      text.empty() ? std::string("empty file, where a volume export starts with "
                                                 "its header")
                                   : std::string("not a UIUC volume export (its header names no "
                                                 "PropName, J, N, CT, CP and eta columns)"),
                      report);
                return;
            case CsvKind::VolumeExport:
                break;
        }
        VolumeExport exported =
            parse_volume_export(checked_text(text, file.string()), file.string(), &room_);
        ++report.exports;
        for (const auto& [stem, rows] : exported.no_size) {
            if (options_.strict) {
                fail(file, "\"" + stem + "\" gives no usable propeller size (" +
                               options_.strict_name + ")");
            }
            count_no_size(report.no_size_rows, stem, rows);
        }
        // Room for the export's runs at once (and for as many again, so that many exports
        // still grow the list geometrically).
        if (pending_.capacity() < pending_.size() + exported.runs.size()) {
            pending_.reserve(
                std::max(pending_.size() + exported.runs.size(), 2 * pending_.capacity()));
        }
        const std::size_t input = inputs_.size();
        // An export found in a folder is named from that folder, as the report names it.
        const bool in_folder = file != fs::path(report.path);
        inputs_.push_back(in_folder ? file.lexically_relative(report.path).string()
                                    : file.string());
        input_names_.push_back(file.filename().string());
        for (Run& run : exported.runs) {
            pending_.push_back({std::move(run), input, result_.sources.size(), false, false});
        }
    }

    void count_no_size(std::vector<std::pair<std::string, std::size_t>>& list,
                       const std::string& stem, std::size_t n) {
        std::unordered_map<std::string, std::size_t>& index = no_size_index_[&list];
        const auto [found, fresh] = index.emplace(stem, list.size());
        if (fresh) {
            list.emplace_back(stem, 0);
        }
        list[found->second].second += n;
    }

    // Adds a run of the propeller whose key_of is key, read from the input of the source.
    void add_run(Run run, std::string key, std::size_t input, std::size_t source) {
        SourceReport& report = result_.sources[source];
        const auto [found, fresh] = state_of_.emplace(std::move(key), propellers_.size());
        if (fresh) {
            propellers_.push_back(
                PropellerState{Gathered{run.propeller, {}, {}, {}}, {}, {}, {}, 0});
        }
        const std::size_t at = found->second;
        PropellerState& state = propellers_[at];
        std::vector<RawPoint> kept;
        for (const RawPoint& p : run.points) {
            if (!(p.J > 0.0)) {
                ++report.dropped_j;
                continue;
            }
            if (!(p.eta > 0.0)) {
                ++report.dropped_eta;
                continue;
            }
            const auto [seen, fresh] =
                state.seen.emplace(PointKey{run.rpm, p.J, p.CT, p.CP, p.eta}, input);
            if (!fresh) {
                if (seen->second == input) {
                    ++report.dropped_repeats;
                } else {
                    ++state.merge_repeats;
                }
                continue;
            }
            kept.push_back(p);
        }
        if (std::find(state.inputs.begin(), state.inputs.end(), input) == state.inputs.end()) {
            state.inputs.push_back(input);
        }
        std::size_t static_kept = 0;
        for (const RawStatic& p : run.static_points) {
            if (!(p.rpm > 0.0) || !(p.CT > 0.0) || !(p.CP > 0.0)) {
                ++report.dropped_static;
                continue;
            }
            if (!state.seen_static.insert(p).second) {
                ++report.dropped_repeats;
                continue;
            }
            state.gathered.static_points.push_back(p);
            ++static_kept;
        }
        report.static_points += static_kept;
        if ((!kept.empty() || static_kept > 0) && state.counted_in != source) {
            state.counted_in = source;
            ++report.propellers;
        }
        report.points += kept.size();
        run.points = std::move(kept);
        run.static_points.clear();
        if (!run.points.empty() || run.rpm > 0.0) {
            state.gathered.runs.push_back(std::move(run));
        }
    }

    // A run read, waiting for the exports' runs to be weighed against the run files'.
    struct Pending {
        Run run;
        std::size_t input;
        std::size_t source;  // its index in result_.sources
        bool raw;            // from a run file (else from a volume export)
        bool dropped;
    };
    // A run file of a propeller whose name gives no size.
    struct NoSizeRun {
        std::string family;
        double rpm;
        std::string stem;
    };

    // An input and a propeller's key_of.
    struct InputKeyHash {
        std::size_t operator()(const std::pair<std::size_t, std::string_view>& k) const {
            return std::hash<std::size_t>{}(k.first) * 1000003 ^
                   std::hash<std::string_view>{}(k.second);
        }
    };

    // The parts of a propeller that same_as needs equal, as a text for hash lookups.
    static std::string family_and_diameter(const Propeller& p) {
        return p.family + '\0' + double_text(p.diameter_in);
    }

    // A text that tells propellers apart as Propeller's == does, for the hash lookup below.
    static std::string key_of(const Propeller& p) {
        return p.family + '\0' + double_text(p.diameter_m) + '\0' + double_text(p.pitch) + '\0' +
               (p.pitch_is_angle ? "deg" : "") + '\0' + std::to_string(p.blades) + '\0' + p.variant;
    }

    SheetRoom room_;  // the rows of the sheets that the points read so far take
    std::vector<PropellerState> propellers_;
    std::unordered_map<std::string, std::size_t> state_of_;    // by key_of: linear time
    std::unordered_map<std::string, std::size_t> no_size_at_;  // result_.no_size by stem
    std::vector<std::string> inputs_;
    std::vector<std::string> input_names_;  // the same, by the last name of their path only
    std::vector<Pending> pending_;
    std::vector<NoSizeRun> no_size_runs_;
    // Each no-size list's entries by name (count_no_size).
    std::map<const void*, std::unordered_map<std::string, std::size_t>> no_size_index_;
    ImportResult result_;
    const ImportOptions& options_;
};

}  // namespace

ImportResult import_uiuc(const std::vector<fs::path>& paths, const Progress& progress,
                         const ImportOptions& options) {
    std::vector<std::vector<fs::path>> files;
    std::size_t total = 0;
    for (const fs::path& path : paths) {
        // A folder's .txt and .csv files are taken, at any depth.
        files.push_back(files_of_path(path, [](const fs::path& file) {
            return has_extension(file, ".txt") || has_extension(file, ".csv");
        }));
        total += files.back().size();
    }
    Importer importer(options);
    std::size_t done = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        importer.add_source(paths[i], files[i], progress, done, total);
    }
    return importer.finish();
}

namespace {

// "a, b and c" of the parts that are not empty.
std::string listed(const std::vector<std::string>& parts) {
    std::vector<std::string> kept;
    for (const std::string& part : parts) {
        if (!part.empty()) {
            kept.push_back(part);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == kept.size() ? " and " : ", ") + kept[i];
    }
    return out;
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return n == 0 ? std::string() : plural(n, one, many);
}

}  // namespace

std::string report_text(const ImportResult& result, bool verbose) {
    std::ostringstream out;
    for (const SourceReport& s : result.sources) {
        std::size_t no_size_files = 0;
        for (const auto& entry : s.no_size_files) {
            no_size_files += entry.second;
        }
        std::size_t no_size_rows = 0;
        for (const auto& entry : s.no_size_rows) {
            no_size_rows += entry.second;
        }
        out << s.path << ": "
            << listed({counted(s.run_files, "run file", "run files"),
                       counted(s.static_files, "static file", "static files"),
                       counted(s.exports, "volume export", "volume exports")})
            << (s.run_files + s.exports + s.static_files == 0 ? "no data files" : "") << ", "
            << plural(s.propellers, "propeller", "propellers") << ", "
            << plural(s.points, "point", "points");
        if (s.static_points > 0) {
            out << " and " << plural(s.static_points, "static point", "static points");
        }
        if (s.rpm_averages > 0) {
            out << " (the RPM of " << plural(s.rpm_averages, "run file", "run files")
                << " from its \"RPM average\" line)";
        }
        const std::string skipped =
            listed({counted(s.static_no_size, "static file without usable size",
                            "static files without usable size"),
                    counted(s.geometry_files, "geometry file", "geometry files"),
                    counted(s.strays.size(), "file of no known layout", "files of no known layout"),
                    counted(s.unnamed_runs.size(), "run table under a name that gives no propeller",
                            "run tables under names that give no propeller"),
                    no_size_files == 0
                        ? std::string()
                        : plural(no_size_files, "run file", "run files") + " without usable size",
                    no_size_rows == 0 ? std::string()
                                      : plural(no_size_rows, "export row", "export rows") +
                                            " without usable size"});
        if (!skipped.empty()) {
            out << "; skipped " << skipped;
        }
        const std::string dropped =
            listed({counted(s.dropped_j, "point with J <= 0", "points with J <= 0"),
                    counted(s.dropped_static, "static point with RPM, CT or CP <= 0",
                            "static points with RPM, CT or CP <= 0"),
                    counted(s.dropped_eta, "point with eta <= 0", "points with eta <= 0"),
                    counted(s.dropped_repeats, "exact repeat", "exact repeats")});
        if (!dropped.empty()) {
            out << "; dropped " << dropped;
        }
        out << "\n";
        for (const auto& [file, why] : s.strays) {
            out << "  skipped " << file << ": " << why << "\n";
        }
        for (const std::string& doubt : s.rpm_doubts) {
            out << "  warning: " << doubt << "\n";
        }
        for (const std::string& file : s.unnamed_runs) {
            out << "  skipped " << file
                << ": a run table under a name that gives no propeller "
                   "({family}_{size}_{test id}_{RPM}.txt)\n";
        }
        for (const auto& [name, n] : s.no_size_rows) {
            out << "  \"" << name << "\": no size in the name; skipped ("
                << plural(n, "export row", "export rows") << ")\n";
        }
        if (verbose) {
            for (const std::string& file : s.skipped) {
                out << "  skipped " << file << "\n";
            }
        }
    }
    for (const NoSizePropeller& n : result.no_size) {
        out << n.stem << ": no size in the name; skipped ("
            << listed({counted(n.run_files, "run file", "run files"),
                       n.export_rows == 0 ? std::string()
                                          : plural(n.export_rows, "export row", "export rows") +
                                                " listed under another propeller's size"})
            << ")";
        if (verbose && !n.export_names.empty()) {
            out << ":";
            for (std::size_t i = 0; i < n.export_names.size(); ++i) {
                out << (i == 0 ? " " : ", ") << n.export_names[i];
            }
        }
        out << "\n";
    }
    if (result.export_rows_dropped > 0) {
        out << "used the run files where a volume export describes the same propeller: dropped "
            << plural(result.export_rows_dropped, "export row", "export rows") << " of "
            << plural(result.export_propellers_dropped, "propeller", "propellers") << "\n";
    }
    if (!result.merges.empty()) {
        std::size_t repeats = 0;
        for (const Merge& m : result.merges) {
            repeats += m.repeats;
        }
        out << "merged " << plural(result.merges.size(), "propeller", "propellers")
            << " found in more than one input";
        if (repeats > 0) {
            out << ", dropping " << plural(repeats, "exact repeat", "exact repeats");
        }
        out << (verbose ? ":\n" : "\n");
        for (const Merge& m : result.merges) {
            if (!verbose) {
                break;
            }
            out << "  " << m.propeller << ":";
            for (std::size_t i = 0; i < m.inputs.size(); ++i) {
                out << (i == 0 ? " " : " + ") << m.inputs[i];
            }
            out << " (" << plural(m.repeats, "exact repeat", "exact repeats") << ")\n";
        }
    }
    if (result.single_speed_static > 0) {
        out << "left out " << plural(result.single_speed_static, "static point", "static points")
            << " of propellers measured at one RPM only (a static curve needs two)\n";
    }
    out << "catalogue: " << catalogue_summary(result.tables) << "\n";
    return out.str();
}

}  // namespace quorrin::uiuc
