#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorrin {

// One cell of a sheet, as the workbook stores it.
struct Cell {
    enum class Kind { Empty, Number, Text, Boolean };
    Kind kind = Kind::Empty;
    double number = 0.0;  // Number; Boolean as 0 or 1
    std::string text;     // Text, UTF-8
};

// A read-only Office Open XML workbook (.xlsx). Every failure is a CatalogueError whose
// message names the file and, where it applies, the sheet and row.
class Workbook {
  public:
    // Opens the file at path.
    explicit Workbook(const std::string& path);
    // Opens a workbook held in memory; display_name stands for the file in messages.
    static Workbook from_bytes(std::string bytes, const std::string& display_name);

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    // The cells of column A of the sheet with exactly this name, from sheet row 2 down to
    // the last row that has a value in column A; rows without a cell in A are Empty.
    std::vector<Cell> column_a(const std::string& sheet_name) const;

    // The same column's numbers, empty cells as not-a-number, read without holding the
    // cells, when every cell in it holds a number or nothing and the rows have the common
    // form of a written workbook; nothing when not (column_a then tells what it holds or
    // why it cannot be read).
    std::optional<std::vector<double>> column_a_numbers(const std::string& sheet_name) const;

    // Whether the workbook has a sheet with exactly this name.
    bool has_sheet(const std::string& sheet_name) const;

    const std::string& display_name() const;

    // Every member may be called from several threads at once.

  private:
    struct Impl;
    explicit Workbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorrin
