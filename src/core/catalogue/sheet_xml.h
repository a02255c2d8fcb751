#pragma once

// The texts of a catalogue workbook's cell parts, written here rather than by libxlsxwriter
// (which builds the rest of the package): a worksheet of column A and the shared-string
// table. They are laid out as libxlsxwriter lays them out, so the package reads as it did,
// with two differences: numbers are written once, in their shortest exact text, instead of
// printed with printf and rewritten, and rows leave out the optional spans attribute (a hint
// for readers, "1:1" on every row of a one-column sheet: a quarter of a number row's text).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorrin {

// A worksheet part whose cells all lie in column A, added row by row in rising order.
class SheetXml {
  public:
    // selected: the sheet shown first (the book's first). last_row: the last row given a cell
    // (1 for the header alone), for the sheet's dimension. rows: about how many rows follow,
    // to size the text once.
    SheetXml(bool selected, std::size_t last_row, std::size_t rows);

    // x must be finite: its shortest text that reads back as x, locale-free.
    void number(std::size_t row, double x);
    // A text cell: index into the shared-string table.
    void shared(std::size_t row, std::uint32_t index);
    void boolean(std::size_t row, bool value);

    // The part's text; the object is spent.
    std::string finish();

  private:
    void open_cell(std::size_t row);

    std::string xml_;
};

// The shared-string table: each distinct text once, in the order first added, and every text
// cell's index into it.
class SharedStrings {
  public:
    // text must outlive the table and be valid UTF-8 without NUL bytes.
    std::uint32_t add(std::string_view text);
    std::string xml() const;

  private:
    std::unordered_map<std::string_view, std::uint32_t> index_;
    std::vector<std::string_view> texts_;
    std::size_t count_ = 0;
};

// A text as a spreadsheet string holds it inside <t>: the control characters XML cannot carry
// (all of C0 but tab and line feed) as _xHHHH_, an underscore that would read as the start of
// such an escape as _x005F_, and &, < and > as entities. Sets preserve when the escaped text
// starts or ends with a blank, which the element then has to be told to keep.
std::string escaped_cell_text(std::string_view text, bool& preserve);

}  // namespace quorrin
