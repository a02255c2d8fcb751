/*
 * Writes catalogue tables as three CSV texts (propellers, points and static points) and rebuilds
 * the tables from them. The body functions make the text, identity_line digests all three bodies
 * into a first line that the files share, and export_catalogue_csv puts them in a folder. Reading
 * goes the other way: exported_table_kind tells a table by its header, check_same_book compares
 * the identity lines, and read_exported_csv fills the sheets, the static ones last because their
 * rows refer to propellers by index. Indexes count from 1 in the files and from 0 in memory, and
 * an empty number field stands for not-a-number.
 */
#include "core/catalogue/importers/exported_csv.h"

#include "core/catalogue/static_sheets.h"

#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/catalogue/importers/measurement_bounds.h"
#include "core/errors.h"
#include "core/quoted_field.h"
#include "core/safe_write.h"
#include "core/units.h"

namespace quorrin {

namespace {

// These names and their order are the file format. The writers join them into the header,
// has_header compares them one by one, and the readers then pick fields by fixed position, so a
// change here must be carried through the body functions and the readers, and files already
// exported would no longer be recognised.
constexpr std::array<const char*, 7> propeller_columns{
    "index", "name", "diameter", "pitch", "first_point", "last_point", "source"};
// The propellers table as written before it had a source column: still read.
constexpr std::array<const char*, 6> propeller_columns_without_source{
    "index", "name", "diameter", "pitch", "first_point", "last_point"};
constexpr std::array<const char*, 5> point_columns{"row", "v_mph", "rpm", "hp", "eff"};
constexpr std::array<const char*, 4> static_columns{"propeller", "rpm", "thrust", "power"};

// Adds no quotes, so a column name must not contain a comma or a quote.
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
    // The identity line is read as one unquoted field. The headers have at least four, so a header
    // is not taken for an identity line.
    if (record.fields.size() != 1 || record.fields[0].quoted) {
        return std::nullopt;
    }
    const std::string_view text = record.fields[0].text;
    const std::string_view lead = exported_identity_lead;
    // The lead alone, with nothing after it, does not count as an identity.
    if (text.size() <= lead.size() || !text.starts_with(lead)) {
        return std::nullopt;
    }
    return std::string(text.substr(lead.size()));
}

// The index of the header record: after the identity line when there is one.
std::size_t header_index(const CsvTable& table) {
    // Only the first record is looked at. For a table that holds nothing but the identity line the
    // result is 1, one past its last record, so callers must check the size before using it.
    return !table.records.empty() && identity_in(table.records.front()) ? 1 : 0;
}

template <std::size_t N>
bool has_header(const CsvTable& table, const std::array<const char*, N>& columns) {
    const std::size_t header = header_index(table);
    // Covers a table without records as well as one that ends after its identity line. The field
    // count must match exactly, which keeps the six and seven column forms of the propellers table
    // apart.
    if (table.records.size() <= header || table.records[header].fields.size() != N) {
        return false;
    }
    const auto& fields = table.records[header].fields;
    for (std::size_t k = 0; k < N; ++k) {
        // Compared exactly, so a difference in case or an added space makes it another header.
        if (fields[k].text != columns[k]) {
            return false;
        }
    }
    return true;
}

// Columns can differ in length, because trim_trailing_empty shortens each one on its own. A row
// past the end of a column reads as an empty cell.
double value_at(const NumberArray& column, std::size_t k) {
    return k < column.size() ? column.values[k] : std::numeric_limits<double>::quiet_NaN();
}

std::string cell_text(const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::Empty:
            return {};
        case Cell::Kind::Text:
            // Quotes mark the cell as text. A diameter cell with the text 10 is written in quotes
            // and diameter_cell reads it back as text, while the number 10 is written bare and
            // comes back as a number.
            return csv_field(cell.text, true);
        case Cell::Kind::Number:
            return csv_number_text(cell.number);
        case Cell::Kind::Boolean:
            return cell.number != 0 ? "TRUE" : "FALSE";
    }
    return {};
}

// Text other than the empty one needs no forced quotes, because pitch_cell takes any field with
// content as text. A number or boolean pitch therefore comes back as text.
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
    // Keeps a reference, so the table must outlive the reader. Data starts at record 1, or at
    // record 2 when an identity line comes before the header.
    TableReader(const CsvTable& table, std::size_t columns, const char* first_column)
        : table_(table),
          first_row_(header_index(table) + 1),
          columns_(columns),
          first_column_(first_column) {}

    // The table must have been recognised by its header first; without a header record this
    // subtraction would wrap around.
    std::size_t rows() const { return table_.records.size() - first_row_; }

    // k counts from 0 and must be below rows(). The record is returned as a copy, which the
    // callers bind to a const reference and so keep alive for the loop body.
    CsvRecord record(std::size_t k) const {
        const CsvRecord& r = table_.records[k + first_row_];
        if (r.fields.size() != columns_) {
            fail(r, std::to_string(r.fields.size()) + " fields where the header has " +
                        std::to_string(columns_));
        }
        const std::optional<double> counted = csv_number(r.fields[0].text);
        // Record k must carry the number k + 1, so 1, 2, 4 fails at the third row, where 3 is due.
        // A lost or moved propeller row would otherwise shift the indexes by which the static rows
        // name their propellers.
        if (!counted || *counted != static_cast<double>(k + 1)) {
            fail(r, std::string("the ") + first_column_ + " " + quoted_field(r.fields[0].text) +
                        " where " + std::to_string(k + 1) +
                        " is due (rows run 1, 2, 3, ... in file order)");
        }
        return r;
    }

    // A measured number field, held to its quantity's bound once in the bound's unit (si
    // the number's factor to it); empty fields read as not-a-number.
    double measured(const CsvRecord& r, std::size_t column, const char* name, double si,
                    const MeasurementBound& bound) const {
        // The factor serves only the check; the number is returned in the file's own unit. A speed
        // of 100 mph is checked as 44.704 m/s and stored as 100.
        const double x = number(r, column, name);
        check_measured(x * si, bound, name, r.fields[column].text, table_.display_name, r.line);
        return x;
    }

    // A number field; empty fields read as not-a-number.
    double number(const CsvRecord& r, std::size_t column, const char* name) const {
        const std::string_view text = r.fields[column].text;
        // A field of only spaces and tabs counts as empty too.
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

// The reverse of cell_text, and the order of the tests matters: quotes are looked at first, so a
// quoted 12 or a quoted TRUE stays text. Unquoted text that fits no other kind is kept as text,
// not refused.
Cell diameter_cell(const CsvField& field) {
    Cell cell;
    if (field.quoted) {
        cell.kind = Cell::Kind::Text;
        cell.text = field.text;
    } else if (field.text.find_first_not_of(" \t") == std::string::npos) {
        cell.kind = Cell::Kind::Empty;
    } else if (field.text == "TRUE" || field.text == "FALSE") {
        // Only these two upper-case spellings reach this branch, the ones cell_text writes.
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

// A bare 6 becomes the text 6, and a quoted empty field becomes an empty text. Only a field with
// neither content nor quotes gives the default cell; blanks are kept as text.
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
    // One fraction or empty value clears the flag for good: 3, 4 leaves it alone and 3, 4.5 clears
    // it. For the four point columns trim_trailing_empty works it out again later, while STARTNUM
    // and ENDNUM keep what is set here.
    if (!std::isfinite(value) || value != std::trunc(value)) {
        column.whole = false;
    }
}

// Drops the empty cells at the end, as the workbook reader never reads past a sheet's last
// value, and works out whether the rest are whole numbers.
void trim_trailing_empty(NumberArray& column) {
    // Gaps further up must stay, as they hold the rows in place: 5, empty, 7, empty becomes 5,
    // empty, 7. The gap left in the middle also makes whole false. A column with no values left
    // counts as whole.
    while (!column.values.empty() && std::isnan(column.values.back())) {
        column.values.pop_back();
    }
    column.whole = std::all_of(column.values.begin(), column.values.end(),
                               [](double v) { return std::isfinite(v) && v == std::trunc(v); });
}

// The static points back into the five static sheets: each row's propeller gives the block
// it falls into. Blocks run in propeller order, each propeller's rows together.
void read_static_rows(const CsvTable& table, PropTables& tables) {
    const std::size_t header = header_index(table);
    const std::size_t propellers = tables.DIAMETER.size();
    // One block for each propeller, so that blocks[p - 1] belongs to propeller p even when others
    // have no static points. DIAMETER must be filled before this runs.
    std::vector<std::vector<StaticPoint>> blocks(propellers);
    std::size_t last = 0;  // the propeller of the row before, 1-based
    for (std::size_t k = header + 1; k < table.records.size(); ++k) {
        const CsvRecord& r = table.records[k];
        // TableReader does not fit these rows, because it demands a first field that counts 1, 2,
        // 3, while here the same propeller index stands on each of its rows.
        const auto fail = [&](const std::string& what) {
            throw CatalogueError(line_location(table.display_name, r.line) + ": " + what);
        };
        if (r.fields.size() != static_columns.size()) {
            fail(std::to_string(r.fields.size()) + " fields where the header has " +
                 std::to_string(static_columns.size()));
        }
        // The upper limit is compared as a double, before the cast below, since casting a value
        // too large for std::size_t would be undefined.
        const std::optional<double> propeller = csv_number(r.fields[0].text);
        if (!propeller || !is_first_row(*propeller) ||
            *propeller > static_cast<double>(propellers)) {
            fail("the propeller " + quoted_field(r.fields[0].text) +
                 " is no index of the propellers table (1 to " + std::to_string(propellers) + ")");
        }
        const auto p = static_cast<std::size_t>(*propeller);
        // Propellers may be skipped but not revisited: the indexes 1, 1, 3 pass, while 1, 3, 2
        // fails at the 2.
        if (p < last || (p != last && !blocks[p - 1].empty())) {
            fail("propeller " + std::to_string(p) + " after propeller " + std::to_string(last) +
                 " (the static points run in propeller order, each propeller's together)");
        }
        last = p;
        StaticPoint point;
        // This array and the next run parallel to static_columns without its first entry, hence
        // the c - 1 below. A new column needs an entry in each of them at the same place.
        double* const values[] = {&point.rpm, &point.thrust, &point.power};
        const MeasurementBound* const static_bounds[] = {&rotation_bound, &thrust_bound,
                                                         &power_bound};
        for (std::size_t c = 1; c < static_columns.size(); ++c) {
            const std::optional<double> x = csv_number(r.fields[c].text);
            if (!x) {
                fail(std::string("column \"") + static_columns[c] +
                     "\": " + quoted_field(r.fields[c].text) + " is not a number");
            }
            // The numbers go to the bounds as they stand, with no unit factor, unlike the speed
            // and power of the points table.
            check_measured(*x, *static_bounds[c - 1], static_columns[c], r.fields[c].text,
                           table.display_name, r.line);
            *values[c - 1] = *x;
        }
        blocks[p - 1].push_back(point);
    }
    // The static sheets are built in a separate table whose DIAMETER grows by one blank cell
    // before each block, so its propeller count keeps step with the blocks. The tables passed in
    // already hold all their propellers and could not offer that. Propellers without static points
    // get a call too, with an empty block.
    PropTables staged;
    for (const std::vector<StaticPoint>& points : blocks) {
        staged.DIAMETER.emplace_back();
        append_static_block(staged, points);
    }
    // Only the five static sheets are taken over; the blank DIAMETER cells go away with staged.
    tables.S_START = std::move(staged.S_START);
    tables.S_END = std::move(staged.S_END);
    tables.S_RPM = std::move(staged.S_RPM);
    tables.S_THRUST = std::move(staged.S_THRUST);
    tables.S_POWER = std::move(staged.S_POWER);
    drop_empty_static_sheets(tables);
    trim_trailing_empty(tables.S_START);
    trim_trailing_empty(tables.S_END);
}

// The name column is for people reading the file: read_exported_csv skips that field, so editing a
// name there changes nothing in the book.
std::string propellers_body(const PropTables& tables) {
    std::vector<std::string> names;
    try {
        names = prop_names(tables);
    } catch (const CatalogueError&) {
        // A book the window cannot name (an empty or number pitch cell, say) is still
        // exported, so that it can be mended; its names stay empty.
    }
    std::string out = joined(propeller_columns) + "\n";
    // DIAMETER sets the number of rows. The other columns may be shorter, and each is guarded so
    // that a missing entry becomes an empty field and the row keeps its seven fields.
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
        // The order must match point_columns after its row number, as the reader goes by position.
        // static_body has the same tie to static_columns.
        for (const NumberArray* column : {&tables.V, &tables.RPM, &tables.HP, &tables.EFF}) {
            out += ',';
            out += csv_number_text(value_at(*column, k));
        }
        out += '\n';
    }
    return out;
}

std::string static_body(const PropTables& tables) {
    std::string out = joined(static_columns) + "\n";
    for (std::size_t p = 0; p < tables.DIAMETER.size(); ++p) {
        // The block is counted from 0 and last is one past its end: first 0 and last 3 for the
        // first propeller write three rows starting with 1. An empty block writes no row. Going
        // through the propellers upwards gives the order that read_static_rows insists on.
        const Block rows = static_rows(tables, p);
        for (std::size_t k = rows.first; k < rows.last; ++k) {
            out += std::to_string(p + 1);
            for (const NumberArray* column : {&tables.S_RPM, &tables.S_THRUST, &tables.S_POWER}) {
                out += ',';
                out += csv_number_text(value_at(*column, k));
            }
            out += '\n';
        }
    }
    return out;
}

// Every file begins with the same line naming the book: a digest of the three tables' text.
// Two exports of the same tables carry the same identity; halves of two different exports
// carry different ones.
std::string identity_line(const std::string& propellers, const std::string& points,
                          const std::string& static_points) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArrayView(propellers.data(), static_cast<qsizetype>(propellers.size())));
    // The zero byte marks where one text ends. Without it, moving characters from the end of one
    // table to the start of the next would leave the digest unchanged.
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(QByteArrayView(points.data(), static_cast<qsizetype>(points.size())));
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(
        QByteArrayView(static_points.data(), static_cast<qsizetype>(static_points.size())));
    // Half of the 32 digest bytes, written as 32 hex digits.
    const QByteArray hex = digest.result().left(16).toHex();
    return std::string(exported_identity_lead) + std::string(hex.constData(), hex.size()) + "\n";
}

}  // namespace

// Makes all three bodies although it returns one, because the identity covers them all. The two
// functions below do the same, so their results belong together when made from unchanged tables.
std::string exported_propellers_csv(const PropTables& tables) {
    const std::string propellers = propellers_body(tables);
    return identity_line(propellers, points_body(tables), static_body(tables)) + propellers;
}

std::string exported_points_csv(const PropTables& tables) {
    const std::string points = points_body(tables);
    return identity_line(propellers_body(tables), points, static_body(tables)) + points;
}

std::string exported_static_csv(const PropTables& tables) {
    const std::string static_points = static_body(tables);
    return identity_line(propellers_body(tables), points_body(tables), static_points) +
           static_points;
}

void export_catalogue_csv(const PropTables& tables, const std::filesystem::path& folder) {
    std::error_code error;
    // An existing folder is not an error here. The error code form is used so that a failure is
    // reported as a CatalogueError naming the folder.
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw CatalogueError(folder.string() + ": cannot create the folder: " + error.message());
    }
    // The texts are complete in memory before an output file is set up, so a failure while
    // building them does not touch the folder's files.
    const std::string propellers = propellers_body(tables);
    const std::string points = points_body(tables);
    const std::string static_points = static_body(tables);
    const std::string identity = identity_line(propellers, points, static_points);
    // The files are written whole before any is put in place, so that a failure while
    // writing (a full file system) leaves all as they were. Only a kill between the
    // renames can leave parts of two exports; the identity line tells them apart.
    OutputFile points_file(folder / exported_points_file);
    OutputFile propellers_file(folder / exported_propellers_file);
    OutputFile static_file(folder / exported_static_file);
    points_file.write(identity);
    points_file.write(points);
    propellers_file.write(identity);
    propellers_file.write(propellers);
    static_file.write(identity);
    static_file.write(static_points);
    points_file.finish();
    propellers_file.finish();
    static_file.finish();
    points_file.commit();
    propellers_file.commit();
    static_file.commit();
}

// The headers have seven, six, five and four fields, so a table can match at most one of them and
// the order of the tests does not matter. A table without records is None.
ExportedTable exported_table_kind(const CsvTable& table) {
    if (has_header(table, propeller_columns) ||
        has_header(table, propeller_columns_without_source)) {
        return ExportedTable::Propellers;
    }
    if (has_header(table, point_columns)) {
        return ExportedTable::Points;
    }
    if (has_header(table, static_columns)) {
        return ExportedTable::Static;
    }
    return ExportedTable::None;
}

std::optional<std::string> exported_book_identity(const CsvTable& table) {
    return table.records.empty() ? std::nullopt : identity_in(table.records.front());
}

void check_same_book(const CsvTable& propellers, const CsvTable& points) {
    const std::optional<std::string> a = exported_book_identity(propellers);
    const std::optional<std::string> b = exported_book_identity(points);
    // Two tables without an identity line compare equal and are accepted; one with and one without
    // are refused. The digest is not worked out again from the contents, so tables edited after
    // the export still read back as long as their first lines agree.
    if (a == b) {
        return;
    }
    const auto named = [](const CsvTable& table, const std::optional<std::string>& identity) {
        // The identity comes from the file and can be of any length, so the message shows at most
        // 80 characters of it.
        return table.display_name +
               (identity ? " (book " + identity->substr(0, 80) + ")" : " (no book line)");
    };
    throw CatalogueError(named(propellers, a) + " and " + named(points, b) +
                         " are not the two tables of one export: the folder holds halves of "
                         "two exports (an export was interrupted, or one file was copied from "
                         "elsewhere); export the catalogue again");
}

std::string exported_headers_text() {
    return "the header is none of \"" + joined(propeller_columns) + "\", \"" +
           joined(point_columns) + "\" and \"" + joined(static_columns) + "\"";
}

PropTables read_exported_csv(const CsvTable& propellers, const CsvTable& points,
                             const CsvTable* static_points) {
    // The kinds are checked before anything else, as TableReader and the field positions below
    // rely on a known header being there.
    if (exported_table_kind(propellers) != ExportedTable::Propellers) {
        throw CatalogueError(line_location(propellers.display_name, 1) +
                             ": not a propellers table (header " + joined(propeller_columns) + ")");
    }
    if (exported_table_kind(points) != ExportedTable::Points) {
        throw CatalogueError(line_location(points.display_name, 1) +
                             ": not a points table (header " + joined(point_columns) + ")");
    }
    check_same_book(propellers, points);
    if (static_points != nullptr) {
        if (exported_table_kind(*static_points) != ExportedTable::Static) {
            throw CatalogueError(line_location(static_points->display_name, 1) +
                                 ": not a static points table (header " + joined(static_columns) +
                                 ")");
        }
        check_same_book(propellers, *static_points);
    }
    PropTables tables;
    // Decides both how many fields a row must have and whether field 6 exists at all.
    const bool with_source = has_header(propellers, propeller_columns);
    const TableReader props(
        propellers,
        with_source ? propeller_columns.size() : propeller_columns_without_source.size(), "index");
    bool any_source = false;
    for (std::size_t k = 0; k < props.rows(); ++k) {
        const CsvRecord& r = props.record(k);
        tables.DIAMETER.push_back(diameter_cell(r.fields[2]));
        // Only a number can be held to the bound, converted from inches: 12 is checked as 0.3048
        // m. Text, boolean and empty diameters are kept as they are.
        if (tables.DIAMETER.back().kind == Cell::Kind::Number) {
            check_measured(tables.DIAMETER.back().number * metres_per_inch, diameter_bound,
                           "diameter", r.fields[2].text, propellers.display_name, r.line);
        }
        tables.PITCH.push_back(pitch_cell(r.fields[3]));
        add_number(tables.STARTNUM, props.number(r, 4, "first_point"));
        add_number(tables.ENDNUM, props.number(r, 5, "last_point"));
        tables.SOURCE.push_back(with_source ? std::string(r.fields[6].text) : std::string());
        any_source = any_source || !tables.SOURCE.back().empty();
    }
    // During the loop SOURCE gets an entry for each propeller, empty or not, so that its indexes
    // match. Only when all of them are empty is the sheet dropped.
    if (!any_source) {
        tables.SOURCE.clear();  // a book without SOURCE sheet
    }
    const TableReader rows(points, point_columns.size(), "row");
    for (std::size_t k = 0; k < rows.rows(); ++k) {
        const CsvRecord& r = rows.record(k);
        add_number(tables.V,
                   rows.measured(r, 1, "v_mph", metres_per_second_per_mph, airspeed_bound));
        add_number(tables.RPM, rows.measured(r, 2, "rpm", 1, rotation_bound));
        add_number(tables.HP, rows.measured(r, 3, "hp", watts_per_horsepower, power_bound));
        add_number(tables.EFF, rows.measured(r, 4, "eff", 1, ratio_bound));
    }
    // Trimming waits until all the rows are in. Done inside the loop, it would remove an empty
    // value in the middle of a column and move the later ones up a row.
    for (NumberArray* column : {&tables.V, &tables.RPM, &tables.HP, &tables.EFF}) {
        trim_trailing_empty(*column);
    }
    // Must follow the propellers loop, since the number of DIAMETER cells is the highest index a
    // static row may name.
    if (static_points != nullptr) {
        read_static_rows(*static_points, tables);
    }
    return tables;
}

}  // namespace quorrin
