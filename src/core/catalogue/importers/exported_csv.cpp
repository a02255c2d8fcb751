#include "core/catalogue/importers/exported_csv.h"

#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/quoted_field.h"
#include "core/safe_write.h"

namespace quorrin {

namespace {

constexpr std::array<const char*, 7> propeller_columns{
    "index", "name", "diameter", "pitch", "first_point", "last_point", "source"};
// The propellers table as written before it had a source column: still read.
constexpr std::array<const char*, 6> propeller_columns_without_source{
    "index", "name", "diameter", "pitch", "first_point", "last_point"};
constexpr std::array<const char*, 5> point_columns{"row", "v_mph", "rpm", "hp", "eff"};

template <std::size_t N>
std::string joined(const std::array<const char*, N>& columns) {
    std::string line;
    for (std::size_t k = 0; k < N; ++k) {
        line += k == 0 ? "" : ",";
        line += columns[k];
    }
    return line;
}

// Whether record holds the book identity line, and the identity it names.
std::optional<std::string> identity_in(const CsvRecord& record) {
    if (record.fields.size() != 1 || record.fields[0].quoted) {
        return std::nullopt;
    }
    const std::string_view text = record.fields[0].text;
    const std::string_view lead = exported_identity_lead;
    if (text.size() <= lead.size() || !text.starts_with(lead)) {
        return std::nullopt;
    }
    return std::string(text.substr(lead.size()));
}

// The index of the header record: after the identity line when there is one.
std::size_t header_index(const CsvTable& table) {
    return !table.records.empty() && identity_in(table.records.front()) ? 1 : 0;
}

template <std::size_t N>
bool has_header(const CsvTable& table, const std::array<const char*, N>& columns) {
    const std::size_t header = header_index(table);
    if (table.records.size() <= header || table.records[header].fields.size() != N) {
        return false;
    }
    const auto& fields = table.records[header].fields;
    for (std::size_t k = 0; k < N; ++k) {
        if (fields[k].text != columns[k]) {
            return false;
        }
    }
    return true;
}

double value_at(const NumberArray& column, std::size_t k) {
    return k < column.size() ? column.values[k] : std::numeric_limits<double>::quiet_NaN();
}

std::string cell_text(const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::Empty:
            return {};
        case Cell::Kind::Text:
            return csv_field(cell.text, true);
        case Cell::Kind::Number:
            return csv_number_text(cell.number);
        case Cell::Kind::Boolean:
            return cell.number != 0 ? "TRUE" : "FALSE";
    }
    return {};
}

std::string pitch_text(const Cell& cell) {
    if (cell.kind == Cell::Kind::Text) {
        // An empty text is quoted, so that it does not read back as an empty cell.
        return csv_field(cell.text, cell.text.empty());
    }
    return cell_text(cell);
}

// Reads the records of one exported table, checking each has the header's fields and
// that its first field counts 1, 2, 3, ...
class TableReader {
  public:
    TableReader(const CsvTable& table, std::size_t columns, const char* first_column)
        : table_(table),
          first_row_(header_index(table) + 1),
          columns_(columns),
          first_column_(first_column) {}

    std::size_t rows() const { return table_.records.size() - first_row_; }

    CsvRecord record(std::size_t k) const {
        const CsvRecord& r = table_.records[k + first_row_];
        if (r.fields.size() != columns_) {
            fail(r, std::to_string(r.fields.size()) + " fields where the header has " +
                        std::to_string(columns_));
        }
        const std::optional<double> counted = csv_number(r.fields[0].text);
        if (!counted || *counted != static_cast<double>(k + 1)) {
            fail(r, std::string("the ") + first_column_ + " " + quoted_field(r.fields[0].text) +
                        " where " + std::to_string(k + 1) +
                        " is due (rows run 1, 2, 3, ... in file order)");
        }
        return r;
    }

    // A number field; empty fields read as not-a-number.
    double number(const CsvRecord& r, std::size_t column, const char* name) const {
        const std::string_view text = r.fields[column].text;
        if (text.find_first_not_of(" \t") == std::string_view::npos) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        const std::optional<double> value = csv_number(text);
        if (!value) {
            fail(r, std::string("column \"") + name + "\": " + quoted_field(text) +
                        " is not a number");
        }
        return *value;
    }

    [[noreturn]] void fail(const CsvRecord& r, const std::string& what) const {
        throw CatalogueError(line_location(table_.display_name, r.line) + ": " + what);
    }

  private:
    const CsvTable& table_;
    std::size_t first_row_;
    std::size_t columns_;
    const char* first_column_;
};

Cell diameter_cell(const CsvField& field) {
    Cell cell;
    if (field.quoted) {
        cell.kind = Cell::Kind::Text;
        cell.text = field.text;
    } else if (field.text.find_first_not_of(" \t") == std::string::npos) {
        cell.kind = Cell::Kind::Empty;
    } else if (field.text == "TRUE" || field.text == "FALSE") {
        cell.kind = Cell::Kind::Boolean;
        cell.number = field.text == "TRUE" ? 1 : 0;
    } else if (const std::optional<double> value = csv_number(field.text)) {
        cell.kind = Cell::Kind::Number;
        cell.number = *value;
    } else {
        cell.kind = Cell::Kind::Text;
        cell.text = field.text;
    }
    return cell;
}

Cell pitch_cell(const CsvField& field) {
    Cell cell;
    if (field.text.empty() && !field.quoted) {
        return cell;
    }
    cell.kind = Cell::Kind::Text;
    cell.text = field.text;
    return cell;
}

void add_number(NumberArray& column, double value) {
    column.values.push_back(value);
    if (!std::isfinite(value) || value != std::trunc(value)) {
        column.whole = false;
    }
}

// Drops the empty cells at the end, as the workbook reader never reads past a sheet's last
// value, and works out whether the rest are whole numbers.
void trim_trailing_empty(NumberArray& column) {
    while (!column.values.empty() && std::isnan(column.values.back())) {
        column.values.pop_back();
    }
    column.whole = std::all_of(column.values.begin(), column.values.end(),
                               [](double v) { return std::isfinite(v) && v == std::trunc(v); });
}

std::string propellers_body(const PropTables& tables) {
    std::vector<std::string> names;
    try {
        names = prop_names(tables);
    } catch (const CatalogueError&) {
        // A book the window cannot name (an empty or number pitch cell, say) is still
        // exported, so that it can be mended; its names stay empty.
    }
    std::string out = joined(propeller_columns) + "\n";
    const std::size_t propellers = tables.DIAMETER.size();
    for (std::size_t k = 0; k < propellers; ++k) {
        out += std::to_string(k + 1);
        out += ',';
        out += k < names.size() ? csv_field(names[k]) : std::string();
        out += ',';
        out += cell_text(tables.DIAMETER[k]);
        out += ',';
        out += k < tables.PITCH.size() ? pitch_text(tables.PITCH[k]) : std::string();
        out += ',';
        out += csv_number_text(value_at(tables.STARTNUM, k));
        out += ',';
        out += csv_number_text(value_at(tables.ENDNUM, k));
        out += ',';
        out += k < tables.SOURCE.size() ? csv_field(tables.SOURCE[k], true) : std::string();
        out += '\n';
    }
    return out;
}

std::string points_body(const PropTables& tables) {
    std::string out = joined(point_columns) + "\n";
    const std::size_t rows = tables.point_rows();
    for (std::size_t k = 0; k < rows; ++k) {
        out += std::to_string(k + 1);
        for (const NumberArray* column : {&tables.V, &tables.RPM, &tables.HP, &tables.EFF}) {
            out += ',';
            out += csv_number_text(value_at(*column, k));
        }
        out += '\n';
    }
    return out;
}

// Both files begin with the same line naming the book: a digest of the two tables' text.
// Two exports of the same tables carry the same identity; halves of two different exports
// carry different ones.
std::string identity_line(const std::string& propellers, const std::string& points) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArrayView(propellers.data(), static_cast<qsizetype>(propellers.size())));
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(QByteArrayView(points.data(), static_cast<qsizetype>(points.size())));
    const QByteArray hex = digest.result().left(16).toHex();
    return std::string(exported_identity_lead) + std::string(hex.constData(), hex.size()) + "\n";
}

}  // namespace

std::string exported_propellers_csv(const PropTables& tables) {
    const std::string propellers = propellers_body(tables);
    return identity_line(propellers, points_body(tables)) + propellers;
}

std::string exported_points_csv(const PropTables& tables) {
    const std::string points = points_body(tables);
    return identity_line(propellers_body(tables), points) + points;
}

void export_catalogue_csv(const PropTables& tables, const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw CatalogueError(folder.string() + ": cannot create the folder: " + error.message());
    }
    const std::string propellers = propellers_body(tables);
    const std::string points = points_body(tables);
    const std::string identity = identity_line(propellers, points);
    // Both files are written whole before either is put in place, so that a failure while
    // writing (a full file system) leaves both as they were. Only a kill between the two
    // renames can leave halves of two exports; the identity line tells them apart.
    OutputFile points_file(folder / exported_points_file);
    OutputFile propellers_file(folder / exported_propellers_file);
    points_file.write(identity);
    points_file.write(points);
    propellers_file.write(identity);
    propellers_file.write(propellers);
    points_file.finish();
    propellers_file.finish();
    points_file.commit();
    propellers_file.commit();
}

ExportedTable exported_table_kind(const CsvTable& table) {
    if (has_header(table, propeller_columns) ||
        has_header(table, propeller_columns_without_source)) {
        return ExportedTable::Propellers;
    }
    if (has_header(table, point_columns)) {
        return ExportedTable::Points;
    }
    return ExportedTable::None;
}

std::optional<std::string> exported_book_identity(const CsvTable& table) {
    return table.records.empty() ? std::nullopt : identity_in(table.records.front());
}

void check_same_book(const CsvTable& propellers, const CsvTable& points) {
    const std::optional<std::string> a = exported_book_identity(propellers);
    const std::optional<std::string> b = exported_book_identity(points);
    if (a == b) {
        return;
    }
    const auto named = [](const CsvTable& table, const std::optional<std::string>& identity) {
        return table.display_name +
               (identity ? " (book " + identity->substr(0, 80) + ")" : " (no book line)");
    };
    throw CatalogueError(named(propellers, a) + " and " + named(points, b) +
                         " are not the two tables of one export: the folder holds halves of "
                         "two exports (an export was interrupted, or one file was copied from "
                         "elsewhere); export the catalogue again");
}

std::string exported_headers_text() {
    return "the header is neither \"" + joined(propeller_columns) + "\" nor \"" +
           joined(point_columns) + "\"";
}

PropTables read_exported_csv(const CsvTable& propellers, const CsvTable& points) {
    if (exported_table_kind(propellers) != ExportedTable::Propellers) {
        throw CatalogueError(line_location(propellers.display_name, 1) +
                             ": not a propellers table (header " + joined(propeller_columns) + ")");
    }
    if (exported_table_kind(points) != ExportedTable::Points) {
        throw CatalogueError(line_location(points.display_name, 1) +
                             ": not a points table (header " + joined(point_columns) + ")");
    }
    check_same_book(propellers, points);
    PropTables tables;
    const bool with_source = has_header(propellers, propeller_columns);
    const TableReader props(
        propellers,
        with_source ? propeller_columns.size() : propeller_columns_without_source.size(), "index");
    bool any_source = false;
    for (std::size_t k = 0; k < props.rows(); ++k) {
        const CsvRecord& r = props.record(k);
        tables.DIAMETER.push_back(diameter_cell(r.fields[2]));
        tables.PITCH.push_back(pitch_cell(r.fields[3]));
        add_number(tables.STARTNUM, props.number(r, 4, "first_point"));
        add_number(tables.ENDNUM, props.number(r, 5, "last_point"));
        tables.SOURCE.push_back(with_source ? std::string(r.fields[6].text) : std::string());
        any_source = any_source || !tables.SOURCE.back().empty();
    }
    if (!any_source) {
        tables.SOURCE.clear();  // a book without SOURCE sheet
    }
    const TableReader rows(points, point_columns.size(), "row");
    for (std::size_t k = 0; k < rows.rows(); ++k) {
        const CsvRecord& r = rows.record(k);
        add_number(tables.V, rows.number(r, 1, "v_mph"));
        add_number(tables.RPM, rows.number(r, 2, "rpm"));
        add_number(tables.HP, rows.number(r, 3, "hp"));
        add_number(tables.EFF, rows.number(r, 4, "eff"));
    }
    for (NumberArray* column : {&tables.V, &tables.RPM, &tables.HP, &tables.EFF}) {
        trim_trailing_empty(*column);
    }
    return tables;
}

}  // namespace quorrin
