#pragma once

// The rows of a parsed sheet part turned into the cells of column A.

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/reader/workbook.h"

namespace quorrin::detail {

constexpr unsigned long max_row = 1048576;
constexpr unsigned long max_column = 16384;

constexpr unsigned sheet_options = pugi::parse_minimal | pugi::parse_escapes | pugi::parse_cdata |
                                   pugi::parse_eol | pugi::parse_ws_pcdata_single;

// Element names of a sheet part with the prefix that its root element uses, so that the
// loop over possibly a million rows compares names with one strcmp each.
struct SheetNames {
    std::string row, c, v, is, t, r;
    explicit SheetNames(std::string_view root_name) {
        const auto colon = root_name.rfind(':');
        const std::string prefix(colon == std::string_view::npos ? std::string_view()
                                                                 : root_name.substr(0, colon + 1));
        row = prefix + "row";
        c = prefix + "c";
        v = prefix + "v";
        is = prefix + "is";
        t = prefix + "t";
        r = prefix + "r";
    }
};

bool named(const pugi::xml_node& node, const std::string& name);

// The value of a number cell (t="n") from the text of its <v>, surrounding whitespace and
// a leading "+" allowed; false when the text is not a number. Not for an empty text.
bool number_value(std::string_view value, double& x);
// The index that a shared-string cell (t="s") gives as the text of its <v>.
bool shared_string_index(std::string_view value, std::size_t& index);

// Turns the <row> elements of one sheet, given in document order, into the cells of
// column A. Rows and cells without references continue the numbering of the ones before,
// also across the pieces in which a sheet is parsed.
class SheetRows {
  public:
    SheetRows(const std::string& file, const std::string& context, const SheetNames& names,
              const std::vector<std::string>& shared_strings)
        : file_(file), context_(context), names_(names), shared_strings_(shared_strings) {}

    // Called between pieces of the sheet with the share of the sheet read so far: the
    // column is made as long as the rows so far suggest it ends, and from then on grows
    // by small steps, so that it ends near its final size rather than up to twice that.
    void expect_from_share(double share_read);
    void reserve(std::size_t n) { cells_.reserve(n); }
    void row(const pugi::xml_node& row);
    std::vector<Cell> take() { return std::move(cells_); }

  private:
    [[noreturn]] void fail_row(const std::string& what) const;
    void grow(std::size_t index);

    const std::string& file_;
    const std::string& context_;
    const SheetNames& names_;
    const std::vector<std::string>& shared_strings_;
    std::vector<Cell> cells_;  // sheet row 2 onward; grows only up to the last value
    unsigned long row_number_ = 0;
    std::string storage_;
    bool estimated_ = false;
};

}  // namespace quorrin::detail
