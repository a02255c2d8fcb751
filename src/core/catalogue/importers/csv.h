#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin {

// One field of a CSV record: its text (quotes removed, doubled quotes halved), a view
// into its table valid while the table is. quoted tells a field written in double quotes
// from a bare one, which the exported catalogue tables use to keep text cells that read
// as numbers.
struct CsvField {
    std::string_view text;
    bool quoted = false;
};

class CsvRecords;

// The fields of one record, read from the table they belong to.
class CsvFields {
  public:
    class iterator;
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    CsvField operator[](std::size_t k) const;
    iterator begin() const;
    iterator end() const;

  private:
    friend class CsvRecords;
    CsvFields(const CsvRecords* table, std::uint32_t first, std::uint32_t count)
        : table_(table), first_(first), count_(count) {}
    const CsvRecords* table_;
    std::uint32_t first_;
    std::uint32_t count_;
};

// One record and the file line it starts on (1-based; a quoted field may span lines).
// A view into its table, valid while the table is.
struct CsvRecord {
    std::size_t line = 0;
    CsvFields fields;
};

// The records of a table, kept compactly: the field texts in one buffer, each field as its
// offset (four bytes), each record as its first field and count. A table takes little more
// memory than its file, however many short fields it holds.
class CsvRecords {
  public:
    class iterator;
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    CsvRecord operator[](std::size_t k) const;
    CsvRecord front() const { return (*this)[0]; }
    iterator begin() const;
    iterator end() const;

  private:
    friend class CsvFields;
    friend class CsvParser;
    // Field texts follow one another in text_, so a field ends where the next starts;
    // one more entry after the last field marks the end of the texts.
    struct Field {
        std::uint32_t offset : 31;
        std::uint32_t quoted : 1;
    };
    struct Record {
        std::size_t line;
        std::uint32_t first;
        std::uint32_t count;
    };
    std::string text_;
    std::vector<Field> fields_;
    std::vector<Record> records_;
};

class CsvFields::iterator {
  public:
    using value_type = CsvField;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const CsvFields* fields, std::size_t k) : fields_(fields), k_(k) {}
    CsvField operator*() const { return (*fields_)[k_]; }
    iterator& operator++() {
        ++k_;
        return *this;
    }
    bool operator==(const iterator& other) const { return k_ == other.k_; }

  private:
    const CsvFields* fields_ = nullptr;
    std::size_t k_ = 0;
};

class CsvRecords::iterator {
  public:
    using value_type = CsvRecord;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const CsvRecords* records, std::size_t k) : records_(records), k_(k) {}
    CsvRecord operator*() const { return (*records_)[k_]; }
    iterator& operator++() {
        ++k_;
        return *this;
    }
    bool operator==(const iterator& other) const { return k_ == other.k_; }

  private:
    const CsvRecords* records_ = nullptr;
    std::size_t k_ = 0;
};

// A whole CSV file: records in file order, blank lines left out.
struct CsvTable {
    std::string display_name;  // the file, for messages
    CsvRecords records;
};

// Splits text as RFC 4180 describes it: fields separated by the delimiter, records ended
// by CRLF or LF, fields in double quotes may hold delimiters, line breaks and doubled
// quotes. The delimiter is the one of comma, semicolon and tab that the first line holds
// most often (comma when it holds none). The text is first checked as checked_text (input_file.h)
// checks it (UTF-8, no NUL, bounded lines; a UTF-8 byte order mark is skipped). Throws
// CatalogueError naming display_name and the line for those and for a quote left open
// or text after a closing quote.
CsvTable parse_csv(std::string text, const std::string& display_name);

// Reads the file at path as every input is read (input_file.h) and parses it.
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
