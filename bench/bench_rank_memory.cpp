// The peak memory of rank printing every pair of propeller and motor: 528 propellers
// (309,000 point rows) with a list of 18,920 motors, 9,989,760 pairs, in each output
// format, as a process whose standard output is discarded. The figure is the child's peak
// resident set (getrusage's ru_maxrss); goal: under 1 GB in every format. An argument gives
// another motor count (for a quicker run).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue_workbooks.h"

// Builds a workbook and a motor list in a temporary directory named after the process id, then
// runs the rank command on them once per output format. Each child is waited for before the next
// starts, and its outcome comes back as a Run. The exit status is 0 only if every run succeeds and
// stays under the memory goal.
extern char** environ;

namespace {

// The defaults describe a failed run, so a child that can't be spawned or waited for reports ok
// false and a peak of 0.
struct Run {
    bool ok = false;
    double seconds = 0;
    long peak_kib = 0;
};

Run run_rank(const std::vector<std::string>& arguments) {
    std::vector<std::string> args{QUORRIN_CATALOGUE, "rank"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so args must be complete before this loop and
    // stay unchanged until the spawn returns.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Run run;
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child; a total over all children would carry the largest
    // earlier peak into later formats.
    if (spawned == 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.peak_kib = usage.ru_maxrss;  // KiB on Linux
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return run;
}

void write_motor_list(const std::string& path, int motors) {
    // The stream closes when the function returns, so the whole list is on disk before a child
    // reads it.
    std::ofstream out(path);
    out << "name,kv,rm,i0,max_current\n";
    for (int m = 0; m < motors; ++m) {
        out << "motor " << m + 1 << ',' << 300 + 0.13 * m << ',' << 0.02 + 0.0003 * (m % 400) << ','
            << 0.2 + 0.002 * (m % 500) << ',';
        // Every third motor, starting with the first, leaves max_current empty; the second row
        // ends in 11.
        if (m % 3 != 0) {
            out << 10 + (m % 50);
        }
        out << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Text that isn't a number gives 0 from atoi, which is raised to 1 motor.
    const int motors = argc > 1 ? std::max(1, std::atoi(argv[1])) : 18920;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bench_rank_memory_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string book = (dir / "catalogue_528x309k.xlsx").string();
    const std::string list = (dir / "motors.csv").string();
    bench::write_catalogue(book, bench::catalogue_scale_blocks());
    write_motor_list(list, motors);

    constexpr double goal_kib = 1024.0 * 1024.0;  // 1 GiB
    std::printf("bench_rank_memory: 528 propellers x %d motors = %ld pairs, every pair printed\n",
                motors, 528L * motors);
    bool met = true;
    for (const char* format : {"csv", "json", "table"}) {
        const Run r =
            run_rank({book, "--thrust", "2", "--velocity", "15", "--density", "1.2", "--motors",
                      list, "--battery", "3", "--capacity", "2200", "--format", format});
        // A failed run can have a peak of 0, which would pass the limit, so r.ok is tested too.
        const bool ok = r.ok && static_cast<double>(r.peak_kib) < goal_kib;
        met = met && ok;
        std::printf("--format %-5s  peak %7.1f MiB  %6.1f s  (goal < 1024 MiB) %s\n", format,
                    static_cast<double>(r.peak_kib) / 1024.0, r.seconds,
                    !r.ok ? "FAILED"
                    : ok  ? "met"
                          : "MISSED");
    }
    std::filesystem::remove_all(dir);
    return met ? 0 : 1;
}
