#pragma once

// Small catalogues for the tests of the catalogue check: a sound one to spoil cell by cell,
// and the window's own start-up reading to compare verdicts with.

#include <functional>
#include <string>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/closest_point.h"
#include "core/errors.h"
#include "workbook_builders.h"

namespace checkbooks {

using Column = std::vector<testwb::Value>;

struct Catalogue {
    Column DIAMETER, PITCH, STARTNUM, ENDNUM, V, RPM, HP, EFF;

    // The sheets in the catalogue's order, each under its own name; those named in leave_out
    // are not written.
    std::vector<testwb::Sheet> sheets(const std::vector<std::string>& leave_out = {}) const {
        std::vector<testwb::Sheet> all = {
            {"DIAMETER", DIAMETER}, {"PITCH", PITCH},   {"V", V},   {"RPM", RPM},
            {"STARTNUM", STARTNUM}, {"ENDNUM", ENDNUM}, {"HP", HP}, {"EFF", EFF}};
        std::vector<testwb::Sheet> out;
        for (testwb::Sheet& sheet : all) {
            bool keep = true;
            for (const std::string& name : leave_out) {
                keep = keep && name != sheet.name;
            }
            if (keep) {
                out.push_back(std::move(sheet));
            }
        }
        return out;
    }
};

// Two propellers of four points each, two nominal speeds of two airspeeds: a book with no
// problem at all.
inline Catalogue sound_catalogue() {
    using S = std::string;
    return {{10.0, 12.0},
            {S("6"), S("8")},
            {1.0, 5.0},
            {4.0, 8.0},
            {10.0, 20.0, 10.0, 20.0, 10.0, 20.0, 10.0, 20.0},
            {5000.0, 5000.0, 6000.0, 6000.0, 5000.0, 5000.0, 6000.0, 6000.0},
            {0.1, 0.12, 0.2, 0.22, 0.15, 0.17, 0.3, 0.32},
            {0.5, 0.6, 0.55, 0.65, 0.5, 0.6, 0.55, 0.65}};
}

// The sheets as raw worksheet parts (numbers and inline strings), for a book with a part
// spoilt byte by byte.
inline std::vector<testwb::RawSheet> raw_sheets(const std::vector<testwb::Sheet>& sheets) {
    std::vector<testwb::RawSheet> raw;
    for (const testwb::Sheet& sheet : sheets) {
        std::string rows;
        for (std::size_t k = 0; k < sheet.rows.size(); ++k) {
            const double* x = std::get_if<double>(&sheet.rows[k]);
            const std::string* t = std::get_if<std::string>(&sheet.rows[k]);
            const std::string r = std::to_string(k + 2);
            rows += x ? "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + std::to_string(*x) +
                            "</v></c></row>"
                      : "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>" + *t +
                            "</t></is></c></row>";
        }
        raw.push_back({sheet.name, testwb::sheet_xml(rows)});
    }
    return raw;
}

// What the window does with the catalogue at start-up; the message that stops it, or an
// empty text when it starts.
inline std::string window_start_message(const std::string& path) {
    try {
        const quorrin::PropTables tables = quorrin::read_prop_tables(path, {});
        (void)quorrin::prop_names(tables);
        quorrin::ThrustCurve curve;
        try {
            (void)quorrin::closest_operating_point(tables, 0, {1, 25, 1.225}, curve);
        } catch (const quorrin::ValueError&) {
        }
    } catch (const quorrin::CatalogueError& e) {
        return e.what();
    }
    return {};
}

}  // namespace checkbooks
