// Column A of a sheet from its <row> elements.
//
// - Rows and cells are placed by their r references; a row or cell without one follows
//   the one before it. Row numbers run from 1 to 1048576 (the format's limit); a row
//   reference outside that range is malformed. Rows out of order are accepted and a
//   later cell for the same row replaces an earlier one.
// - Error cells (t="e") read as their text ("#DIV/0!"), which is what a spreadsheet
//   shows; a caller expecting a number rejects them like any text.
// - Formula cells read as their cached value; a formula without one reads as empty.
// - Error cells and date cells (t="d", an ISO date text) read as text.
// - A number text beyond the range of double reads as IEEE rounding gives it (an infinity
//   or zero); "inf", "nan", hexadecimal and decimal-comma texts are malformed.
// - Rows between the header and the last value of column A are materialised as empty
//   cells, so a sheet whose only value sits in row 1048576 gives about a million cells
//   (some 50 MB): bounded, and what the sheet's layout says.
// Messages about a row name it as a spreadsheet counts rows, header included.
#include "core/catalogue/reader/sheet_rows.h"

#include <locale.h>
#include <stdlib.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/catalogue/reader/reader_xml.h"
#include "core/catalogue/reader/shared_strings.h"

namespace quorrin::detail {

namespace {

// A cell reference such as "A12" or "AB7": column number from the letters, row number
// from the digits (either may be absent; 0 then).
struct CellRef {
    unsigned long column = 0;
    unsigned long row = 0;
    bool ok = false;
};

CellRef parse_cell_ref(std::string_view ref) {
    CellRef out;
    std::size_t i = 0;
    while (i < ref.size() && i < 4) {
        char c = ref[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c < 'A' || c > 'Z') {
            break;
        }
        out.column = out.column * 26 + static_cast<unsigned long>(c - 'A' + 1);
        ++i;
    }
    if (i == 0 || out.column > max_column) {
        return out;
    }
    if (i < ref.size()) {
        const char* first = ref.data() + i;
        const char* last = ref.data() + ref.size();
        const auto [ptr, ec] = std::from_chars(first, last, out.row);
        if (ec != std::errc() || ptr != last || out.row == 0 || out.row > max_row) {
            return out;
        }
    }
    out.ok = true;
    return out;
}

// A number text beyond the range of double, rounded as IEEE arithmetic rounds it: to an
// infinity or to zero. Writers do produce these: a value at the very top of the range
// written with 16 significant digits (1.797693134862316e+308) lies above it.
double beyond_range(std::string_view digits) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string text(digits);
    return strtod_l(text.c_str(), nullptr, c_locale);
}

pugi::xml_node child_named(const pugi::xml_node& parent, const std::string& name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (named(c, name)) {
            return c;
        }
    }
    return {};
}

// Attributes of SpreadsheetML elements carry no namespace, hence no prefix.
const char* plain_attribute(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(a.name(), name) == 0) {
            return a.value();
        }
    }
    return nullptr;
}

// The text of an element, viewed in place when it is one run of character data (the usual
// case), else joined into storage.
std::string_view element_text(const pugi::xml_node& node, std::string& storage) {
    const pugi::xml_node first = node.first_child();
    if (!first) {
        return {};
    }
    if (!first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
        return first.value();
    }
    storage.clear();
    append_text(node, storage);
    return storage;
}

constexpr std::size_t most_cells = max_row - 1;

}  // namespace

bool number_value(std::string_view value, double& x) {
    std::string_view digits = xml_trimmed(value);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), x,
                                           std::chars_format::general);
    const bool all_read = ptr == digits.data() + digits.size();
    if (ec == std::errc::result_out_of_range && all_read) {
        x = beyond_range(digits);
        return true;
    }
    return ec == std::errc() && all_read && std::isfinite(x);
}

bool shared_string_index(std::string_view value, std::size_t& index) {
    const std::string_view digits = xml_trimmed(value);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    return ec == std::errc() && ptr == digits.data() + digits.size() && !digits.empty();
}

bool named(const pugi::xml_node& node, const std::string& name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name.c_str()) == 0;
}

void SheetRows::fail_row(const std::string& what) const {
    fail(file_, context_ + "row " + std::to_string(row_number_) + ": " + what);
}

void SheetRows::expect_from_share(double share_read) {
    if (share_read <= 0 || cells_.empty()) {
        return;
    }
    estimated_ = true;
    const std::size_t capacity = cells_.capacity();
    const double estimate = 1.02 * static_cast<double>(cells_.size()) / share_read;
    if (estimate > static_cast<double>(capacity)) {
        const std::size_t want = estimate < static_cast<double>(most_cells)
                                     ? static_cast<std::size_t>(estimate)
                                     : most_cells;
        cells_.reserve(std::max(want, std::min(capacity + capacity / 8, most_cells)));
    }
}

// Makes room for the cell at index.
void SheetRows::grow(std::size_t index) {
    const std::size_t capacity = cells_.capacity();
    const std::size_t step = estimated_ ? capacity + capacity / 8 : 2 * capacity;
    cells_.reserve(std::max(index + 1, std::min(step, most_cells)));
}

void SheetRows::row(const pugi::xml_node& row) {
    if (const char* r = plain_attribute(row, "r")) {
        const std::string_view ref = xml_trimmed(r);
        unsigned long n = 0;
        const auto [ptr, ec] = std::from_chars(ref.data(), ref.data() + ref.size(), n);
        if (ec != std::errc() || ptr != ref.data() + ref.size() || n == 0 || n > max_row) {
            fail(file_, context_ + "row " + quoted(r) + " is not a row number from 1 to " +
                            std::to_string(max_row));
        }
        row_number_ = n;
    } else {
        // No reference: the row after the previous one, unless its cells say otherwise.
        ++row_number_;
        if (const pugi::xml_node c = child_named(row, names_.c)) {
            if (const char* cr = plain_attribute(c, "r")) {
                const CellRef ref = parse_cell_ref(xml_trimmed(cr));
                if (ref.ok && ref.row != 0) {
                    row_number_ = ref.row;
                }
            }
        }
        if (row_number_ > max_row) {
            fail(file_, context_ + "more than " + std::to_string(max_row) + " rows");
        }
    }

    // Find the cell of column A: by its reference, or by its place in the row.
    pugi::xml_node cell_a;
    unsigned long column = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
        if (!named(c, names_.c)) {
            continue;
        }
        if (const char* cr = plain_attribute(c, "r")) {
            const CellRef ref = parse_cell_ref(xml_trimmed(cr));
            if (!ref.ok) {
                fail_row("cell reference " + quoted(cr) + " is malformed");
            }
            column = ref.column;
        } else {
            ++column;
        }
        if (column == 1) {
            cell_a = c;
            break;
        }
    }
    if (!cell_a || row_number_ < 2) {
        return;
    }

    Cell cell;
    const char* type_attr = plain_attribute(cell_a, "t");
    const std::string_view type = type_attr != nullptr ? std::string_view(type_attr) : "n";
    const pugi::xml_node v = child_named(cell_a, names_.v);
    const std::string_view value = v ? element_text(v, storage_) : std::string_view();
    if (type == "n") {
        if (!xml_trimmed(value).empty()) {  // else a styled blank, or a formula without a value
            if (!number_value(value, cell.number)) {
                fail_row("number " + quoted(value) + " is malformed");
            }
            cell.kind = Cell::Kind::Number;
        }
    } else if (type == "inlineStr") {
        if (const pugi::xml_node is_node = child_named(cell_a, names_.is)) {
            cell.kind = Cell::Kind::Text;
            cell.text = string_item_text(is_node);
        } else if (v) {
            cell.kind = Cell::Kind::Text;
            cell.text = unescape_ooxml(std::string(value));
        }
    } else if (!v) {
        // A formula without a cached value, or a blank cell.
    } else if (type == "s") {
        std::size_t index = 0;
        if (!shared_string_index(value, index)) {
            fail_row("shared string index " + quoted(value) + " is malformed");
        }
        if (index >= shared_strings_.size()) {
            fail_row("shared string " + std::to_string(index) +
                     " does not exist (the workbook has " + std::to_string(shared_strings_.size()) +
                     ")");
        }
        cell.kind = Cell::Kind::Text;
        cell.text = shared_strings_[index];
    } else if (type == "str" || type == "e" || type == "d") {
        cell.kind = Cell::Kind::Text;
        cell.text = unescape_ooxml(std::string(value));
    } else if (type == "b") {
        const std::string_view b = xml_trimmed(value);
        cell.kind = Cell::Kind::Boolean;
        if (b == "1" || b == "true") {
            cell.number = 1.0;
        } else if (b == "0" || b == "false") {
            cell.number = 0.0;
        } else {
            fail_row("boolean value " + quoted(value) + " is malformed");
        }
    } else {
        fail_row("cell type " + quoted(type) + " is unknown");
    }

    if (cell.kind == Cell::Kind::Empty) {
        return;
    }
    const std::size_t index = row_number_ - 2;
    if (index >= cells_.size()) {
        if (index >= cells_.capacity()) {
            grow(index);
        }
        cells_.resize(index + 1);
    }
    cells_[index] = std::move(cell);
}

}  // namespace quorrin::detail
