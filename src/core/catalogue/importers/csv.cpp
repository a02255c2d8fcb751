// A small RFC 4180 reader and writer for the catalogue's CSV tables.
#include "core/catalogue/importers/csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/errors.h"
#include "core/input_file.h"

namespace quorrin {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The delimiter that the first line (outside quotes) holds most often.
char detect_delimiter(std::string_view text) {
    // Counts are parallel to candidates. For a first line "a;b,c;d" they are 1, 2 and 0, so the
    // semicolon wins.
    std::array<std::size_t, 3> counts{};
    constexpr std::array<char, 3> candidates{',', ';', '\t'};
    bool in_quotes = false;
    for (const char c : text) {
        // A doubled quote flips the flag twice and so leaves it unchanged. Line breaks inside
        // quotes do not end the first line.
        if (c == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes && (c == '\n' || c == '\r')) {
            break;
        } else if (!in_quotes) {
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                if (c == candidates[k]) {
                    ++counts[k];
                }
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < candidates.size(); ++k) {
        // The strict comparison lets the earlier candidate win a tie, so comma comes before
        // semicolon and semicolon before tab.
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    return candidates[best];
}

}  // namespace

// Parses in place: a field's text is never longer than its source (quotes dropped, doubled
// quotes halved), so each is written over the bytes already read.
class CsvParser {
  public:
    CsvParser(std::string text, const std::string& display_name) : display_name_(display_name) {
        if (text.size() > max_input_bytes) {
            fail(1, "the text is larger than the limit of " + std::to_string(max_input_bytes) +
                        " bytes");
        }
        // checked_text returns the text without a leading byte order mark, so the difference in
        // size is the mark's length: 3 bytes when present, else 0. It must be worked out before
        // text is moved away.
        const std::size_t skipped = text.size() - checked_text(text, display_name).size();
        table_.display_name = display_name;
        table_.records.text_ = std::move(text);
        // Reading and writing both start after the mark, which stays in the buffer ahead of the
        // first field's offset. From here on w_ never passes i_, which is what makes writing in
        // place possible.
        i_ = skipped;
        w_ = skipped;
    }

    CsvTable parse() {
        std::string& text = table_.records.text_;
        const std::size_t n = text.size();
        const char delimiter = detect_delimiter(std::string_view(text).substr(i_));
        // Every field but the last ends at a delimiter or a line end: an upper bound that
        // spares the field index the slack of growing by doubling.
        const std::string_view rest = std::string_view(text).substr(i_);
        // The extra 2 is for the last field and the closing end entry: "a,b\nc,d" gives 2
        // delimiters + 1 line end + 2 = 5, for four fields and the end.
        fields().reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), delimiter) +
                                                  std::count(rest.begin(), rest.end(), '\n')) +
                         2);
        std::size_t line = 1;
        while (i_ < n) {
            // The record starts at the index its first field will get; its count is filled in once
            // the line has ended.
            CsvRecords::Record record{line, count(fields().size()), 0};
            bool end_of_record = false;
            while (!end_of_record) {
                const std::size_t start = w_;
                bool quoted = false;
                // A quote opens a quoted field only as the very first byte. After a leading blank,
                // or in the middle of a bare field, it is kept as ordinary text.
                if (i_ < n && text[i_] == '"') {
                    quoted = true;
                    // Kept because line moves on inside the field; an unclosed quote is reported
                    // where it was opened, not at the end of the text.
                    const std::size_t opened_on = line;
                    ++i_;
                    while (true) {
                        if (i_ >= n) {
                            fail(opened_on, "a quoted field is not closed");
                        }
                        const char c = text[i_];
                        if (c == '"') {
                            // Two quotes in a row stand for one and do not close the field: the
                            // six bytes \"a\"\"b\" are stored as the three bytes a\"b.
                            if (i_ + 1 < n && text[i_ + 1] == '"') {
                                text[w_++] = '"';
                                i_ += 2;
                                continue;
                            }
                            ++i_;
                            break;
                        }
                        if (c == '\n') {
                            ++line;
                        }
                        text[w_++] = c;
                        ++i_;
                    }
                    // Only blanks may stand between the closing quote and the delimiter.
                    while (i_ < n && is_blank(text[i_]) && text[i_] != delimiter) {
                        ++i_;
                    }
                    if (i_ < n && text[i_] != delimiter && text[i_] != '\n' && text[i_] != '\r') {
                        fail(line, "text after the closing quote of a field");
                    }
                } else {
                    while (i_ < n && text[i_] != delimiter && text[i_] != '\n' &&
                           text[i_] != '\r') {
                        text[w_++] = text[i_++];
                    }
                }
                // Only the start is stored. Delimiters are not copied, so "a,b" becomes the text
                // "ab" with offsets 0 and 1 and an end entry of 2.
                fields().push_back(CsvRecords::Field{count(start), quoted ? 1u : 0u});
                // After a delimiter another field always follows, even at the end of the text, so
                // "a," gives two fields, the second empty.
                if (i_ < n && text[i_] == delimiter) {
                    ++i_;
                    continue;
                }
                // End of line or of text.
                if (i_ < n && text[i_] == '\r') {
                    ++i_;
                }
                if (i_ < n && text[i_] == '\n') {
                    ++i_;
                }
                ++line;
                end_of_record = true;
            }
            record.count = count(fields().size()) - record.first;
            // A blank line shows up as a single bare field with no text. A line holding just \"\"
            // stays a record because its field is quoted, and so does a line of spaces, whose text
            // is not empty.
            const CsvRecords::Field& only = fields().back();
            if (record.count == 1 && only.quoted == 0 && only.offset == w_) {
                fields().pop_back();  // a blank line
                continue;
            }
            table_.records.records_.push_back(record);
        }
        // The end of the last text. The buffer keeps its size (at most the file's): giving
        // the rest back would copy it whole.
        fields().push_back(CsvRecords::Field{count(w_), 0u});
        text.resize(w_);
        fields().shrink_to_fit();
        table_.records.records_.shrink_to_fit();
        // The table is moved out, so a parser can be used for one parse only.
        return std::move(table_);
    }

  private:
    std::vector<CsvRecords::Field>& fields() { return table_.records.fields_; }

    // Offsets and counts fit 31 bits: the text is below the input limit of 1 GiB.
    static std::uint32_t count(std::size_t n) { return static_cast<std::uint32_t>(n); }

    [[noreturn]] void fail(std::size_t line, const std::string& what) const {
        throw CatalogueError(line_location(display_name_, line) + ": " + what);
    }

    // A reference, so the caller's name must outlive the parser; the table keeps its own copy.
    const std::string& display_name_;
    CsvTable table_;
    std::size_t i_ = 0;  // next byte to read
    std::size_t w_ = 0;  // where the next field text byte goes
};

// k must be below size(), which is not checked here. Reading entry k + 1 is valid even for the
// last field of the table because of the end entry.
CsvField CsvFields::operator[](std::size_t k) const {
    const CsvRecords::Field& f = table_->fields_[first_ + k];
    const std::uint32_t end = table_->fields_[first_ + k + 1].offset;
    return CsvField{std::string_view(table_->text_).substr(f.offset, end - f.offset),
                    f.quoted != 0};
}

// The iterator points at this CsvFields object, not at the table, so the object must outlive the
// loop over it.
CsvFields::iterator CsvFields::begin() const {
    return iterator(this, 0);
}

CsvFields::iterator CsvFields::end() const {
    return iterator(this, count_);
}

CsvRecord CsvRecords::operator[](std::size_t k) const {
    // The record refers to this CsvRecords by address and copies no text. Moving the table into
    // another object therefore ends the use of records taken earlier, just as destroying it does.
    const Record& r = records_[k];
    return CsvRecord{r.line, CsvFields(this, r.first, r.count)};
}

CsvRecords::iterator CsvRecords::begin() const {
    return iterator(this, 0);
}

CsvRecords::iterator CsvRecords::end() const {
    return iterator(this, records_.size());
}

CsvTable parse_csv(std::string text, const std::string& display_name) {
    return CsvParser(std::move(text), display_name).parse();
}

CsvTable read_csv_file(const std::filesystem::path& path) {
    return parse_csv(read_input_bytes(path), path.string());
}

std::string csv_field(std::string_view text, bool always_quote) {
    // Semicolons and tabs count as well as commas, since parse_csv may pick any of the three as
    // the delimiter.
    const bool needs_quotes = always_quote ||
                              text.find_first_of(",;\t\"\r\n") != std::string_view::npos ||
                              (!text.empty() && (is_blank(text.front()) || is_blank(text.back())));
    if (!needs_quotes) {
        return std::string(text);
    }
    std::string out = "\"";
    // Each inner quote is written twice, so a\"b becomes \"a\"\"b\", which the parser turns back
    // into a\"b.
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::optional<double> csv_number(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0;
    // The whole text must be used up, so "12 mm" is refused although it starts with a number.
    // from_chars itself accepts "inf" and "nan", which the isfinite test turns away.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string csv_number_text(double x) {
    // The empty text reads back through csv_number as no value, so a missing number stays missing.
    if (std::isnan(x)) {
        return {};
    }
    char buffer[64];
    // 64 bytes are ample for the shortest form of a double. to_chars writes no terminating NUL, so
    // the string is built from the end pointer.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    if (ec != std::errc()) {
        throw std::system_error(std::make_error_code(ec), "number text");
    }
    return std::string(buffer, end);
}

}  // namespace quorrin
