// The rank command at full manufacturer scale (528 propellers, 309,000 point rows) at one
// design point: the ranking alone over tables already loaded (goal <= 2 ms), the heap
// allocations it makes, and the whole command as a process, load included, against the
// window's own load of the same workbook (goal <= 1.2 times that).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "catalogue_workbooks.h"
#include "core/catalogue/prop_tables.h"
#include "core/ranking.h"
#include "core/selection/answer.h"
#include "median.h"

extern char** environ;

using quorrin::bench::median;
using quorrin::bench::seconds_of;

namespace {

// One run of the command with its standard output discarded; false if it failed.
bool run_command(const std::string& book) {
    const std::string program = QUORRIN_CATALOGUE;
    std::vector<std::string> args{program, "rank",      book,    "--thrust", "1",  "--velocity",
                                  "25",    "--density", "1.225", "--format", "csv"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The window's load as start-up pays it: once, in a fresh process (a forked child, so
// that nothing this process has already touched is reused). Seconds; -1 if it failed.
double fresh_load_seconds(const std::string& book) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        return -1;
    }
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        const double s = seconds_of([&] {
            const quorrin::PropTables t = quorrin::read_prop_tables(book, {});
            (void)quorrin::prop_names(t);
        });
        const bool written = ::write(pipe_fds[1], &s, sizeof s) == sizeof s;
        std::_Exit(written ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    double s = -1;
    if (child < 0 || ::read(pipe_fds[0], &s, sizeof s) != sizeof s) {
        s = -1;
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const auto dir =
        std::filesystem::temp_directory_path() / ("bench_rank_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string book = (dir / "catalogue_528x309k.xlsx").string();
    bench::write_catalogue(book, bench::catalogue_scale_blocks());

    // The window's load: the tables and the names, as start-up reads them.
    std::vector<double> load;
    for (int i = 0; i < runs; ++i) {
        load.push_back(fresh_load_seconds(book));
    }
    const quorrin::PropTables tables = quorrin::read_prop_tables(book, {});
    const std::size_t points = tables.V.size();

    const std::vector<quorrin::DesignPoint> design{{1.0, 25.0, 1.225}};
    std::size_t matched = 0;
    for (int i = 0; i < 20; ++i) {
        matched = quorrin::rank_propellers(tables, design).order.size();  // warm-up
    }
    std::vector<double> rank;
    for (int i = 0; i < 200; ++i) {
        rank.push_back(seconds_of([&] { (void)quorrin::rank_propellers(tables, design); }));
    }
    // The same calls without the ranking around them, for comparison: the window's own
    // arithmetic over every propeller.
    std::vector<double> bare;
    for (int i = 0; i < 200; ++i) {
        bare.push_back(seconds_of([&] {
            quorrin::ThrustCurve curve;
            for (std::size_t p = 0; p < tables.STARTNUM.size(); ++p) {
                try {
                    (void)quorrin::closest_operating_point(tables, p, {1.0, 25.0, 1.225}, curve);
                } catch (const std::exception&) {
                }
            }
        }));
    }
    // The command's own call: the query answered over the loaded catalogue.
    const quorrin::selection::Catalogue catalogue = quorrin::selection::catalogue_of(tables);
    quorrin::selection::Query query;
    query.points = design;
    std::vector<double> answered;
    for (int i = 0; i < 200; ++i) {
        answered.push_back(seconds_of([&] { (void)quorrin::selection::answer(catalogue, query); }));
    }
    const long before = allocations.load();
    const quorrin::Ranking one = quorrin::rank_propellers(tables, design);
    const long during = allocations.load() - before;
    const long before_answer = allocations.load();
    (void)quorrin::selection::answer(catalogue, query);
    const long during_answer = allocations.load() - before_answer;

    std::vector<double> command;
    bool command_ok = true;
    for (int i = 0; i < runs; ++i) {
        command.push_back(seconds_of([&] { command_ok = run_command(book) && command_ok; }));
    }

    const double load_s = median(load);
    const double rank_s = median(rank);
    const double answer_s = median(answered);
    const double command_s = median(command);
    std::printf("bench_rank: %zu propellers, %zu points, %d runs of load and command\n",
                one.propellers, points, runs);
    std::printf("window's load (tables and names, fresh process) median %.3f s\n", load_s);
    std::printf(
        "ranking after load                 median %.3f ms  (%.2f ns a point; goal <= 2 ms) %s\n",
        rank_s * 1e3, rank_s * 1e9 / static_cast<double>(points),
        rank_s <= 2e-3 ? "met" : "MISSED");
    std::printf(
        "the query's answer (the command's) median %.3f ms  (%.2f ns a point; goal <= 2 ms) %s\n",
        answer_s * 1e3, answer_s * 1e9 / static_cast<double>(points),
        answer_s <= 2e-3 ? "met" : "MISSED");
    std::printf("closest_operating_point alone      median %.3f ms  (%.2f ns a point)\n",
                median(bare) * 1e3, median(bare) * 1e9 / static_cast<double>(points));
    std::printf("heap allocations of one ranking    %ld for %zu propellers\n", during, matched);
    std::printf("heap allocations of one answer     %ld\n", during_answer);
    std::printf(
        "whole command, load included       median %.3f s  (%.2f x the load; goal <= 1.2) %s\n",
        command_s, command_s / load_s, command_ok && command_s <= 1.2 * load_s ? "met" : "MISSED");
    std::filesystem::remove_all(dir);
    return command_ok && rank_s <= 2e-3 && answer_s <= 2e-3 && command_s <= 1.2 * load_s ? 0 : 1;
}
