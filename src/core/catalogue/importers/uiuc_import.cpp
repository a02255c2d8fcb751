// Import of UIUC propeller data: finds the files, reads them, drops the points that cannot
// be used, gathers each propeller's runs from all inputs and builds the tables.
#include "core/catalogue/importers/uiuc_import.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "core/catalogue/importers/uiuc_files.h"
#include "core/catalogue/importers/uiuc_tables.h"
#include "core/errors.h"

namespace quorrin::uiuc {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& path, const std::string& what) {
    throw CatalogueError(path.string() + ": " + what);
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(path, std::string("cannot read the file: ") + std::strerror(errno));
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fail(path, "cannot read the file");
    }
    return text;
}

bool has_extension(const fs::path& path, const char* extension) {
    std::string e = path.extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e == extension;
}

// The files of one PATH: the file itself, or a folder's .txt and .csv files at any depth,
// in path order.
std::vector<fs::path> files_of(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        fail(path, "no such file or folder");
    }
    if (!fs::is_directory(status)) {
        return {path};
    }
    std::vector<fs::path> out;
    fs::recursive_directory_iterator it(path, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) &&
            (has_extension(it->path(), ".txt") || has_extension(it->path(), ".csv"))) {
            out.push_back(it->path());
        }
    }
    if (ec) {
        fail(path, "cannot list the folder: " + ec.message());
    }
    std::sort(out.begin(), out.end());
    return out;
}

using PointKey = std::array<double, 5>;  // rpm, J, CT, CP, eta

struct PropellerState {
    Gathered gathered;
    std::map<PointKey, std::size_t> seen;  // each point's first input
    std::vector<std::size_t> inputs;       // inputs with points, in order
    std::size_t merge_repeats = 0;
};

class Importer {
  public:
    void add_source(const fs::path& path, const std::vector<fs::path>& files,
                    const Progress& progress, std::size_t& done, std::size_t total) {
        SourceReport report;
        report.path = path.string();
        const bool folder = files.size() != 1 || files.front() != path;
        std::size_t run_input = kNone;
        for (const fs::path& file : files) {
            read_file(file, folder, report, run_input);
            ++done;
            if (progress) {
                progress(done, total);
            }
        }
        if (report.run_files == 0 && report.exports == 0 && folder) {
            fail(path, "no UIUC run files or volume exports found");
        }
        report.propellers = source_propellers_.size();
        source_propellers_.clear();
        result_.sources.push_back(std::move(report));
    }

    ImportResult finish() {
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
            if (points > 0) {
                result_.points += points;
                gathered.push_back(std::move(state.gathered));
            }
        }
        if (gathered.empty()) {
            throw CatalogueError("no propeller with usable points in the inputs");
        }
        result_.propellers = gathered.size();
        result_.tables = to_tables(std::move(gathered), &result_.labels);
        return std::move(result_);
    }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    void read_file(const fs::path& file, bool in_folder, SourceReport& report,
                   std::size_t& run_input) {
        if (has_extension(file, ".csv")) {
            read_csv(file, in_folder, report);
            return;
        }
        const FileName name = parse_file_name(file.filename().string());
        switch (name.kind) {
            case FileName::Kind::Static:
                ++report.static_files;
                return;
            case FileName::Kind::Geometry:
                ++report.geometry_files;
                return;
            case FileName::Kind::NoSize:
                count_no_size(report.no_size_files, name.stem, 1);
                return;
            case FileName::Kind::Other:
                if (in_folder) {
                    ++report.other_files;
                    return;
                }
                fail(file,
                     "not a UIUC run file name ({family}_{size}_{test id}_{RPM}.txt) nor a "
                     "volume export (.csv)");
            case FileName::Kind::Run:
                break;
        }
        Run run{name.propeller, name.rpm, parse_run_file(read_text(file), file.string())};
        if (run_input == kNone) {
            run_input = inputs_.size();
            inputs_.push_back("run files of " + report.path);
        }
        ++report.run_files;
        add_run(std::move(run), run_input, report);
    }

    void read_csv(const fs::path& file, bool in_folder, SourceReport& report) {
        const std::string text = read_text(file);
        switch (csv_kind(text)) {
            case CsvKind::Geometry:
                ++report.geometry_files;
                return;
            case CsvKind::Other:
                if (in_folder) {
                    ++report.other_files;
                    return;
                }
                if (text.empty()) {
                    fail(file.string() + ":1",
                         "empty file, where a volume export starts with "
                         "its header");
                }
                fail(file.string() + ":1",
                     "not a UIUC volume export (its header names no PropName, J, N, CT, CP "
                     "and eta columns)");
            case CsvKind::VolumeExport:
                break;
        }
        VolumeExport exported = parse_volume_export(text, file.string());
        ++report.exports;
        for (const auto& [stem, rows] : exported.no_size) {
            count_no_size(report.no_size_rows, stem, rows);
        }
        const std::size_t input = inputs_.size();
        // An export found in a folder is named from that folder, as the report names it.
        inputs_.push_back(in_folder ? file.lexically_relative(report.path).string()
                                    : file.string());
        for (Run& run : exported.runs) {
            add_run(std::move(run), input, report);
        }
    }

    static void count_no_size(std::vector<std::pair<std::string, std::size_t>>& list,
                              const std::string& stem, std::size_t n) {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& entry) { return entry.first == stem; });
        if (it == list.end()) {
            list.emplace_back(stem, 0);
            it = list.end() - 1;
        }
        it->second += n;
    }

    void add_run(Run run, std::size_t input, SourceReport& report) {
        auto it = std::find_if(
            propellers_.begin(), propellers_.end(),
            [&](const PropellerState& s) { return s.gathered.propeller == run.propeller; });
        if (it == propellers_.end()) {
            propellers_.push_back(PropellerState{Gathered{run.propeller, {}}, {}, {}, 0});
            it = propellers_.end() - 1;
        }
        PropellerState& state = *it;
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
        if (!kept.empty()) {
            source_propellers_.insert(static_cast<std::size_t>(it - propellers_.begin()));
        }
        report.points += kept.size();
        run.points = std::move(kept);
        state.gathered.runs.push_back(std::move(run));
    }

    std::vector<PropellerState> propellers_;
    std::vector<std::string> inputs_;
    std::set<std::size_t> source_propellers_;
    ImportResult result_;
};

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ImportResult import_uiuc(const std::vector<fs::path>& paths, const Progress& progress) {
    std::vector<std::vector<fs::path>> files;
    std::size_t total = 0;
    for (const fs::path& path : paths) {
        files.push_back(files_of(path));
        total += files.back().size();
    }
    Importer importer;
    std::size_t done = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        importer.add_source(paths[i], files[i], progress, done, total);
    }
    return importer.finish();
}

std::string report_text(const ImportResult& result) {
    std::ostringstream out;
    for (const SourceReport& s : result.sources) {
        out << s.path << ": read " << plural(s.run_files, "run file", "run files");
        if (s.exports > 0) {
            out << " and " << plural(s.exports, "volume export", "volume exports");
        }
        out << "; skipped " << s.static_files << " static, " << s.geometry_files << " geometry and "
            << s.other_files << " other files (no run data)\n";
        out << "  " << plural(s.propellers, "propeller", "propellers") << ", "
            << plural(s.points, "point", "points") << "\n";
        out << "  dropped " << s.dropped_j << " points with J <= 0 (static rows among them), "
            << s.dropped_eta << " with eta <= 0 (no thrust can be derived from efficiency), "
            << s.dropped_repeats << " exact repeats\n";
        for (const auto& [stem, n] : s.no_size_files) {
            out << "  skipped " << stem << ": no usable size in its name ("
                << plural(n, "run file", "run files") << ")\n";
        }
        for (const auto& [name, n] : s.no_size_rows) {
            out << "  skipped \"" << name << "\": no usable size in its name ("
                << plural(n, "row", "rows") << ")\n";
        }
    }
    if (!result.merges.empty()) {
        std::size_t repeats = 0;
        for (const Merge& m : result.merges) {
            repeats += m.repeats;
        }
        out << "merged " << plural(result.merges.size(), "propeller", "propellers")
            << " found in more than one input, dropping " << repeats << " exact repeats:\n";
        for (const Merge& m : result.merges) {
            out << "  " << m.propeller << ":";
            for (std::size_t i = 0; i < m.inputs.size(); ++i) {
                out << (i == 0 ? " " : " + ") << m.inputs[i];
            }
            out << " (" << m.repeats << " exact repeats)\n";
        }
    }
    out << "catalogue: " << plural(result.propellers, "propeller", "propellers") << ", "
        << plural(result.points, "point", "points") << "\n";
    return out.str();
}

}  // namespace quorrin::uiuc
