// A small RFC 4180 reader and writer for the catalogue's CSV tables.
#include "core/catalogue/importers/csv.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/errors.h"

namespace quorrin {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The delimiter that the first line (outside quotes) holds most often.
char detect_delimiter(std::string_view text) {
    std::array<std::size_t, 3> counts{};
    constexpr std::array<char, 3> candidates{',', ';', '\t'};
    bool in_quotes = false;
    for (const char c : text) {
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
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    return candidates[best];
}

bool is_blank_record(const CsvRecord& record) {
    return record.fields.size() == 1 && !record.fields[0].quoted && record.fields[0].text.empty();
}

}  // namespace

CsvTable parse_csv(std::string_view text, const std::string& display_name) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    const char delimiter = detect_delimiter(text);
    CsvTable table;
    table.display_name = display_name;

    auto fail = [&](std::size_t line, const std::string& what) {
        throw CatalogueError(display_name + ": line " + std::to_string(line) + ": " + what);
    };

    std::size_t line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        CsvRecord record;
        record.line = line;
        bool end_of_record = false;
        while (!end_of_record) {
            CsvField field;
            if (i < n && text[i] == '"') {
                field.quoted = true;
                const std::size_t opened_on = line;
                ++i;
                while (true) {
                    if (i >= n) {
                        fail(opened_on, "a quoted field is not closed");
                    }
                    const char c = text[i];
                    if (c == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field.text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (c == '\n') {
                        ++line;
                    }
                    field.text += c;
                    ++i;
                }
                // Only blanks may stand between the closing quote and the delimiter.
                while (i < n && is_blank(text[i]) && text[i] != delimiter) {
                    ++i;
                }
                if (i < n && text[i] != delimiter && text[i] != '\n' && text[i] != '\r') {
                    fail(line, "text after the closing quote of a field");
                }
            } else {
                while (i < n && text[i] != delimiter && text[i] != '\n' && text[i] != '\r') {
                    field.text += text[i];
                    ++i;
                }
            }
            record.fields.push_back(std::move(field));
            if (i < n && text[i] == delimiter) {
                ++i;
                continue;
            }
            // End of line or of text.
            if (i < n && text[i] == '\r') {
                ++i;
            }
            if (i < n && text[i] == '\n') {
                ++i;
            }
            ++line;
            end_of_record = true;
        }
        if (!is_blank_record(record)) {
            table.records.push_back(std::move(record));
        }
    }
    return table;
}

CsvTable read_csv_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw CatalogueError(path.string() + ": cannot open the file for reading");
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw CatalogueError(path.string() + ": cannot read the file");
    }
    return parse_csv(bytes, path.string());
}

std::string csv_field(std::string_view text, bool always_quote) {
    const bool needs_quotes = always_quote ||
                              text.find_first_of(",;\t\"\r\n") != std::string_view::npos ||
                              (!text.empty() && (is_blank(text.front()) || is_blank(text.back())));
    if (!needs_quotes) {
        return std::string(text);
    }
    std::string out = "\"";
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
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string csv_number_text(double x) {
    if (std::isnan(x)) {
        return {};
    }
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    if (ec != std::errc()) {
        throw std::system_error(std::make_error_code(ec), "number text");
    }
    return std::string(buffer, end);
}

}  // namespace quorrin
