/*
 * Turns the cells of the optional source sheet into one text per propeller row, and tells from
 * such a text whether the points were computed.
 */
#include "core/catalogue/source_sheet.h"

#include "core/catalogue/reader/workbook.h"
#include "core/number_text.h"

namespace quorrin {

std::vector<std::string> read_source_sheet(const std::string& path, std::size_t propellers) {
    const Workbook book(path);
    if (!book.has_sheet(source_sheet)) {
        return {};
    }
    std::vector<std::string> out;
    for (const Cell& cell : book.column_a(source_sheet)) {
        switch (cell.kind) {
            case Cell::Kind::Text:
                out.push_back(cell.text);
                break;
            case Cell::Kind::Number:
                out.push_back(double_text(cell.number));
                break;
            case Cell::Kind::Boolean:
                out.push_back(cell.number != 0 ? "TRUE" : "FALSE");
                break;
            case Cell::Kind::Empty:
                // An empty cell still takes a place, so that later texts stay at their propeller's
                // index.
                out.emplace_back();
                break;
        }
    }
    if (out.size() < propellers) {
        out.resize(propellers);
    }
    return out;
}

bool computed_source(std::string_view text) {
    // Without a " (" find gives npos and substr keeps the whole text. The size test below keeps
    // the subtraction from wrapping on a short kind.
    const std::string_view kind = text.substr(0, text.find(" ("));
    constexpr std::string_view computed = ", computed";
    return kind.size() >= computed.size() && kind.substr(kind.size() - computed.size()) == computed;
}

}  // namespace quorrin
