#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

// One field of a CSV record. quoted tells a field written in double quotes from a bare
// one, which the exported catalogue tables use to keep text cells that read as numbers.
struct CsvField {
    std::string text;
    bool quoted = false;
};

// One record and the file line it starts on (1-based; a quoted field may span lines).
struct CsvRecord {
    std::size_t line = 0;
    std::vector<CsvField> fields;
};

// A whole CSV file: records in file order, blank lines left out.
struct CsvTable {
    std::string display_name;  // the file, for messages
    std::vector<CsvRecord> records;
};

// Splits text as RFC 4180 describes it: fields separated by the delimiter, records ended
// by CRLF or LF, fields in double quotes may hold delimiters, line breaks and doubled
// quotes. A UTF-8 byte order mark is skipped. The delimiter is the one of comma,
// semicolon and tab that the first line holds most often (comma when it holds none).
// Throws CatalogueError naming display_name and the line for a quote left open or text
// after a closing quote.
CsvTable parse_csv(std::string_view text, const std::string& display_name);

// Reads the file at path whole and parses it; an unreadable file is a CatalogueError.
CsvTable read_csv_file(const std::filesystem::path& path);

// The field as CSV text: in double quotes (inner quotes doubled) when always_quote is set
// or the text holds a comma, a quote, a line break or leading or trailing blanks.
std::string csv_field(std::string_view text, bool always_quote = false);

// The number a field holds: optional blanks around a decimal number as from_chars reads
// it (no hexadecimal, no "inf" or "nan", no leading "+"). Empty optional when the field
// is not such a number or is out of range.
std::optional<double> csv_number(std::string_view text);

// The shortest text that reads back as exactly x (std::to_chars); empty for not-a-number.
std::string csv_number_text(double x);

}  // namespace quorrin
