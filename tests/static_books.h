#pragma once

// Catalogue tables of static points only, for tests of the hover answer and its drive.

#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/catalogue/static_sheets.h"

namespace static_books {

// Propellers of 10 in (D = 0.254 m), each with the static points given (RPM, N, W at the
// reference density); an empty list gives one without static points. No forward points.
inline quorrin::PropTables static_book(
    const std::vector<std::vector<quorrin::StaticPoint>>& propellers) {
    using namespace quorrin;
    PropTables t;
    for (const std::vector<StaticPoint>& points : propellers) {
        t.DIAMETER.push_back(Cell{Cell::Kind::Number, 10, {}});
        t.PITCH.push_back(Cell{Cell::Kind::Text, 0, "5"});
        t.STARTNUM.values.push_back(1);
        t.ENDNUM.values.push_back(0);
        append_static_block(t, points);
    }
    return t;
}

}  // namespace static_books
