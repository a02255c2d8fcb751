// The scanner accepts a narrow grammar and nothing around it: a tag is read only in the
// exact form below, and on the first byte that does not fit, the whole sheet is left to the
// parser. What is accepted is therefore well-formed (names of name characters, attribute
// values quoted and free of "<" and "&", every element closed in order) and its text needs
// no unescaping, so the cells are those the parser finds; the fuzzer's differential build
// compares the two on every input it makes.
#include "core/catalogue/reader/sheet_scanner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <utility>

#include "core/catalogue/reader/reader_xml.h"
#include "core/catalogue/reader/shared_strings.h"
#include "core/catalogue/reader/sheet_rows.h"

namespace quorrin::detail {

namespace {

// Character classes, looked up by byte.
enum : unsigned char { name_start_char = 1, name_other_char = 2, refused_in_text = 4 };

constexpr std::array<unsigned char, 256> char_classes = [] {
    std::array<unsigned char, 256> out{};
    for (int c = 'a'; c <= 'z'; ++c) {
        out[c] = out[c - 'a' + 'A'] = name_start_char;
    }
    out['_'] = out[':'] = name_start_char;
    for (int c = '0'; c <= '9'; ++c) {
        out[c] = name_other_char;
    }
    out['-'] = out['.'] = name_other_char;
    // "<" ends text and may not stand in an attribute value; "&" starts an entity; a
    // carriage return is turned into a line feed; a NUL ends pugixml's input.
    out['<'] = out['&'] = out['\r'] = out[0] = refused_in_text;
    return out;
}();

unsigned char class_of(char c) {
    return char_classes[static_cast<unsigned char>(c)];
}

// Whether a run of text needs no unescaping nor any other change by the parser.
bool plain(std::string_view text) {
    for (const char c : text) {
        if (class_of(c) & refused_in_text) {
            return false;
        }
    }
    return true;
}

class Scanner {
  public:
    explicit Scanner(std::string_view text) : s_(text) {}

    bool at_end() const { return i_ == s_.size(); }
    std::size_t offset() const { return i_; }
    bool take(char c) {
        if (i_ == s_.size() || s_[i_] != c) {
            return false;
        }
        ++i_;
        return true;
    }
    bool take(std::string_view literal) {
        if (s_.substr(i_, literal.size()) != literal) {
            return false;
        }
        i_ += literal.size();
        return true;
    }

    // The attributes of a start tag after its name, up to and including ">" (or "/>",
    // which sets empty). The values of r and t are noted (the first of each, as the
    // parser's lookup takes them); all others are passed over.
    bool attributes(std::string_view& r, std::string_view& t, bool& empty) {
        r = {};
        t = {};
        bool have_r = false;
        bool have_t = false;
        for (;;) {
            if (take('>')) {
                empty = false;
                return true;
            }
            if (take("/>")) {
                empty = true;
                return true;
            }
            if (!take(' ')) {
                return false;
            }
            const std::size_t name = i_;
            if (i_ == s_.size() || !(class_of(s_[i_]) & name_start_char)) {
                return false;
            }
            while (i_ < s_.size() && (class_of(s_[i_]) & (name_start_char | name_other_char))) {
                ++i_;
            }
            const std::string_view n = s_.substr(name, i_ - name);
            if (!take('=') || i_ == s_.size()) {
                return false;
            }
            const char quote = s_[i_];
            if (quote != '"' && quote != '\'') {
                return false;
            }
            const std::size_t value = ++i_;
            while (i_ < s_.size() && s_[i_] != quote) {
                if (class_of(s_[i_]) & refused_in_text) {
                    return false;
                }
                ++i_;
            }
            if (i_ == s_.size()) {
                return false;
            }
            const std::string_view v = s_.substr(value, i_ - value);
            ++i_;
            if (n == "r" && !have_r) {
                r = v;
                have_r = true;
            } else if (n == "t" && !have_t) {
                t = v;
                have_t = true;
            }
        }
    }

    // Character data up to the next "<", which must be there; false when it holds
    // anything the parser would turn into something else.
    bool text(std::string_view& out) {
        const std::size_t end = s_.find('<', i_);
        if (end == std::string_view::npos) {
            return false;
        }
        out = s_.substr(i_, end - i_);
        i_ = end;
        return plain(out);
    }

  private:
    std::string_view s_;
    std::size_t i_ = 0;
};

bool plain_row_number(std::string_view digits, unsigned long& row) {
    if (digits.empty() || digits.front() < '1' || digits.front() > '9') {
        return false;
    }
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    return ec == std::errc() && ptr == digits.data() + digits.size() && row <= max_row;
}

// Column A as cells.
class CellSink {
  public:
    bool number(std::size_t index, double x) {
        Cell& c = at(index);
        c.kind = Cell::Kind::Number;
        c.number = x;
        return true;
    }
    bool text(std::size_t index, std::string t) {
        Cell& c = at(index);
        c.kind = Cell::Kind::Text;
        c.text = std::move(t);
        return true;
    }
    static constexpr bool wants_text = true;
    void reserve(std::size_t n) { cells.reserve(n); }
    std::vector<Cell> cells;

  private:
    Cell& at(std::size_t index) {
        if (index >= cells.size()) {
            if (index >= cells.capacity()) {
                cells.reserve(std::max(index + 1, 2 * cells.capacity()));
            }
            cells.resize(index + 1);
        }
        return cells[index];
    }
};

// Column A as numbers, empty cells as not-a-number; a text ends the scan.
class NumberSink {
  public:
    bool number(std::size_t index, double x) {
        if (index >= values.size()) {
            if (index >= values.capacity()) {
                values.reserve(std::max(index + 1, 2 * values.capacity()));
            }
            values.resize(index + 1, std::numeric_limits<double>::quiet_NaN());
        }
        values[index] = x;
        return true;
    }
    bool text(std::size_t, std::string) { return false; }
    static constexpr bool wants_text = false;
    void reserve(std::size_t n) { values.reserve(n); }
    std::vector<double> values;
};

template <class Sink>
bool scan(std::string_view rows, const std::vector<std::string>& shared_strings, Sink& out) {
    Scanner in(rows);
    unsigned long previous = 0;
    std::string_view r;
    std::string_view t;
    bool empty = false;
    // Once the first rows show how long a row's text is, the column is made as long as the
    // rest of the text suggests, so that it does not grow by doubling to up to twice that.
    constexpr unsigned long sample_rows = 1024;
    while (!in.at_end()) {
        if (previous == sample_rows && in.offset() > 0) {
            const double estimate = 1.02 * static_cast<double>(rows.size()) *
                                    static_cast<double>(previous) /
                                    static_cast<double>(in.offset());
            out.reserve(static_cast<std::size_t>(std::min(estimate, static_cast<double>(max_row))));
        }
        unsigned long row = 0;
        if (!in.take("<row") || !in.attributes(r, t, empty) || empty || !plain_row_number(r, row) ||
            row <= previous) {
            return false;
        }
        previous = row;
        // The row number as the row gives it: digits without leading zeros.
        const std::string_view row_digits = r;
        if (!in.take("<c") || !in.attributes(r, t, empty) || empty || r.size() < 2 ||
            r.front() != 'A' || r.substr(1) != row_digits) {
            return false;
        }
        std::string_view value;
        if (t == "inlineStr") {
            if (!in.take("<is><t") || !in.attributes(r, t, empty) || empty || !in.text(value) ||
                !in.take("</t></is></c></row>")) {
                return false;
            }
            if (row >= 2 && !out.text(row - 2, unescape_ooxml(std::string(value)))) {
                return false;
            }
            continue;
        }
        if (!in.take("<v>") || !in.text(value) || !in.take("</v></c></row>") ||
            xml_trimmed(value).empty()) {
            return false;
        }
        if (row < 2) {
            continue;  // the header: not interpreted
        }
        if (t == "s") {
            std::size_t index = 0;
            if (!shared_string_index(value, index) || index >= shared_strings.size() ||
                !Sink::wants_text || !out.text(row - 2, shared_strings[index])) {
                return false;
            }
        } else if (t == "n" || t.data() == nullptr) {
            double x = 0.0;
            if (!number_value(value, x) || !out.number(row - 2, x)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<Cell>> scan_column_a(std::string_view rows,
                                               const std::vector<std::string>& shared_strings) {
    CellSink out;
    if (!scan(rows, shared_strings, out)) {
        return std::nullopt;
    }
    return std::move(out.cells);
}

std::optional<std::vector<double>> scan_column_a_numbers(
    std::string_view rows, const std::vector<std::string>& shared_strings) {
    NumberSink out;
    if (!scan(rows, shared_strings, out)) {
        return std::nullopt;
    }
    return std::move(out.values);
}

}  // namespace quorrin::detail
