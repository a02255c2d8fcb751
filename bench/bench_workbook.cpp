// Reading the propeller tables from generated catalogue workbooks: median wall time of
// read_prop_tables (open, eight sheets, element types) and the names, plus peak memory:
// of a fresh process reading each book once, and of this process after the timed runs.
//
//   bench_workbook [runs]      default 7 runs per workbook
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/prop_tables.h"

namespace {

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A catalogue of `props` propellers sharing `points` point rows in consecutive blocks,
// with realistic-looking values (16 significant digits for the measured ones).
void write_catalogue(const std::string& path, int props, int points) {
    lxw_workbook* wb = workbook_new(path.c_str());
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const auto sheet = [&](const char* name) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, name);
        worksheet_write_string(ws, 0, 0, name, nullptr);
        return ws;
    };
    lxw_worksheet* diameter = sheet("DIAMETER");
    lxw_worksheet* pitch = sheet("PITCH");
    lxw_worksheet* startnum = sheet("STARTNUM");
    lxw_worksheet* endnum = sheet("ENDNUM");
    int next = 1;
    for (int p = 0; p < props; ++p) {
        const int rows = points / props + (p < points % props ? 1 : 0);
        const auto r = static_cast<lxw_row_t>(p + 1);
        worksheet_write_number(diameter, r, 0, 5 + (p % 31) * 0.5, nullptr);
        worksheet_write_string(pitch, r, 0, std::to_string(3 + p % 12).c_str(), nullptr);
        worksheet_write_number(startnum, r, 0, next, nullptr);
        worksheet_write_number(endnum, r, 0, next + rows - 1, nullptr);
        next += rows;
    }
    lxw_worksheet* v = sheet("V");
    lxw_worksheet* rpm = sheet("RPM");
    lxw_worksheet* hp = sheet("HP");
    lxw_worksheet* eff = sheet("EFF");
    for (int j = 0; j < points; ++j) {
        const auto r = static_cast<lxw_row_t>(j + 1);
        worksheet_write_number(v, r, 0, 5 + 60 * u(rng), nullptr);
        worksheet_write_number(rpm, r, 0, 1000 * (1 + j % 9), nullptr);
        worksheet_write_number(hp, r, 0, 2 * u(rng), nullptr);
        worksheet_write_number(eff, r, 0, 0.9 * u(rng), nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void run(const char* label, const std::string& path, int runs, double goal_s) {
    std::vector<double> seconds;
    std::size_t names = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const quorrin::PropTables t = quorrin::read_prop_tables(path, {});
        names = quorrin::prop_names(t).size();
        const auto t1 = std::chrono::steady_clock::now();
        seconds.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf(
        "%-42s %8.1f KB file  median %.3f s  (min %.3f, max %.3f; goal %.2f s) %s"
        "  %zu names\n",
        label, std::filesystem::file_size(path) / 1024.0, median, seconds.front(), seconds.back(),
        goal_s, median <= goal_s ? "ok" : "SLOW", names);
}

// Peak resident memory of a fresh process that reads the workbook once, as start-up does;
// -1 if the child failed.
long peak_rss_of_one_read_kb(const std::string& path) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        const quorrin::PropTables t = quorrin::read_prop_tables(path, {});
        std::_Exit(quorrin::prop_names(t).empty() ? 1 : 0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const auto dir =
        std::filesystem::temp_directory_path() / ("bench_workbook_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string small = (dir / "points_100k.xlsx").string();
    const std::string full = (dir / "catalogue_528x309k.xlsx").string();
    // Written in a child process, so that the writer's memory does not count as ours.
    const pid_t child = ::fork();
    if (child == 0) {
        write_catalogue(small, 100, 100000);
        write_catalogue(full, 528, 309000);
        std::_Exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_workbook: writing the workbooks failed\n");
        return 1;
    }
    std::printf("bench_workbook: %d runs each\n", runs);
    // Each book alone in a fresh process first: the peak that reading it costs start-up.
    for (const auto& [label, path] :
         {std::pair{"100k book", small}, std::pair{"309k book", full}}) {
        std::printf("peak RSS of a process reading only the %s once: %ld KB\n", label,
                    peak_rss_of_one_read_kb(path));
    }
    const long before = peak_rss_kb();
    run("8 sheets, 100 propellers, 100,000 points", small, runs, 0.25);
    const long after_small = peak_rss_kb();
    run("528 propellers, 309,000 points", full, runs, 0.8);
    std::printf(
        "peak RSS: %ld KB before reading, %ld KB after the 100k book, %ld KB after the "
        "309k book\n",
        before, after_small, peak_rss_kb());
    std::filesystem::remove_all(dir);
    return 0;
}
