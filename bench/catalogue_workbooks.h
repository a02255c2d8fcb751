#pragma once

// Catalogue workbooks of any size for the benchmarks, written with libxlsxwriter in
// constant-memory mode. Each propeller's block runs RPM by RPM, airspeed rising within a
// run, with plausible power and efficiency, so plots and calculations see realistic curves.

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

inline void write_catalogue(const std::string& path, const std::vector<int>& block_sizes) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    if (wb == nullptr) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        std::exit(1);
    }
    const auto sheet = [&](const char* name) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, name);
        worksheet_write_string(ws, 0, 0, name, nullptr);
        return ws;
    };
    // Constant-memory mode writes row by row, so each sheet is written whole in turn.
    lxw_worksheet* diameter = sheet("DIAMETER");
    for (std::size_t p = 0; p < block_sizes.size(); ++p) {
        worksheet_write_number(diameter, static_cast<lxw_row_t>(p + 1), 0,
                               5 + static_cast<double>(p % 31) * 0.5, nullptr);
    }
    lxw_worksheet* pitch = sheet("PITCH");
    for (std::size_t p = 0; p < block_sizes.size(); ++p) {
        worksheet_write_string(pitch, static_cast<lxw_row_t>(p + 1), 0,
                               std::to_string(3 + p % 12).c_str(), nullptr);
    }
    lxw_worksheet* startnum = sheet("STARTNUM");
    lxw_worksheet* endnum = sheet("ENDNUM");
    std::vector<int> first;
    int next = 1;
    for (int size : block_sizes) {
        first.push_back(next);
        next += size;
    }
    for (std::size_t p = 0; p < block_sizes.size(); ++p) {
        worksheet_write_number(startnum, static_cast<lxw_row_t>(p + 1), 0, first[p], nullptr);
    }
    for (std::size_t p = 0; p < block_sizes.size(); ++p) {
        worksheet_write_number(endnum, static_cast<lxw_row_t>(p + 1), 0,
                               first[p] + block_sizes[p] - 1, nullptr);
    }
    // Point j of a block: run j / 30 at its RPM, airspeed step j % 30.
    const auto each_point = [&](const char* name, auto value) {
        lxw_worksheet* ws = sheet(name);
        lxw_row_t row = 1;
        for (int size : block_sizes) {
            for (int j = 0; j < size; ++j) {
                worksheet_write_number(ws, row++, 0, value(j / 30, j % 30), nullptr);
            }
        }
    };
    each_point("V", [](int, int step) { return 4.0 + 1.9 * step; });
    each_point("RPM", [](int run, int) { return 4000.0 + 1000.0 * (run % 12); });
    each_point("HP", [](int run, int step) {
        const double n = 1 + 0.25 * (run % 12);
        return 0.02 * n * n * n * (1.0 - 0.01 * step);
    });
    each_point("EFF", [](int run, int step) {
        const double j = (step + 1) / (30.0 + 3.0 * (run % 12));
        return 0.8 * std::sin(3.14159 * j * 0.95) + 0.02;
    });
    if (workbook_close(wb) != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// 528 propellers sharing 309,000 point rows, like a full manufacturer data set.
inline std::vector<int> catalogue_scale_blocks() {
    std::vector<int> sizes(528, 309000 / 528);
    for (int p = 0; p < 309000 % 528; ++p)
        ++sizes[static_cast<std::size_t>(p)];
    return sizes;
}

}  // namespace bench
