// Writer of catalogue workbooks: libxlsxwriter builds the package, then the number cells'
// texts are replaced by their shortest round-trip form.
//
// Debian's libxlsxwriter prints numbers with "%.16G" (it is not built with its dtoa
// option): 0.1 + 0.2 comes out as 0.3, 1/3 loses its last digit, and the largest double
// prints as 1.797693134862316E+308, which reads back as infinity. printf also follows the
// process's locale, which writes "0,3" under a decimal-comma locale. So each sheet part is
// reopened with libzip, and the <v> text of every number cell that does not read back as
// its value is rewritten with std::to_chars, which is locale-free and gives the shortest
// text that reads back as the same double. Sheets that read back already stay untouched.
#include "core/catalogue/writer.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/catalogue/cell_text.h"
#include "core/catalogue/deflated_part.h"
#include "core/catalogue/source_sheet.h"
#include "core/catalogue/static_sheets.h"
#include "core/errors.h"
#include "core/input_file.h"
#include "core/quoted_field.h"
#include "core/safe_write.h"

namespace quorrin {

namespace {

[[noreturn]] void fail(const std::filesystem::path& target, const std::string& what) {
    throw CatalogueError(target.string() + ": " + what);
}

void check(lxw_error error, const std::filesystem::path& target, const std::string& where) {
    if (error != LXW_NO_ERROR) {
        fail(target, where + ": " + lxw_strerror(error));
    }
}

std::string row_text(const std::string& sheet, std::size_t index) {
    return sheet_location(sheet, index + 2);
}

// A text cell's text as libxlsxwriter takes it: a C string put into XML as it is. A NUL
// byte would cut the text short unseen, bytes that are not UTF-8 would make the sheet
// improper XML and a text beyond a cell's length is refused by the library, so all three are
// refused, naming the cell and quoting its text.
const char* cell_text(const std::string& text, const std::filesystem::path& target,
                      const std::string& where) {
    if (const std::string problem = cell_text_problem(text); !problem.empty()) {
        fail(target, where + ": the text " + problem + ", which a workbook cannot hold");
    }
    return text.c_str();
}

// Per sheet, the number each value row holds as a number cell, or nullptr for none.
using NumberAt = std::vector<const double*>;

struct Sheets {
    std::vector<std::string> names;  // in the order added (sheet1.xml, sheet2.xml, ...)
    std::vector<NumberAt> numbers;
};

class BookWriter {
  public:
    BookWriter(lxw_workbook* book, const std::filesystem::path& target)
        : book_(book), target_(target) {}

    // DIAMETER (numbers or texts) and PITCH (texts only).
    void cells(const char* name, const char* header, const std::vector<Cell>& cells,
               bool text_only) {
        lxw_worksheet* sheet = add_sheet(name, header, cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell& cell = cells[i];
            const auto row = static_cast<lxw_row_t>(i + 1);
            if (text_only && cell.kind != Cell::Kind::Text && cell.kind != Cell::Kind::Empty) {
                fail(target_, row_text(name, i) + ": a pitch is written as text only");
            }
            switch (cell.kind) {
                case Cell::Kind::Empty:
                    sheets_.numbers.back().push_back(nullptr);
                    break;
                case Cell::Kind::Text:
                    check(worksheet_write_string(sheet, row, 0,
                                                 cell_text(cell.text, target_, row_text(name, i)),
                                                 nullptr),
                          target_, row_text(name, i));
                    sheets_.numbers.back().push_back(nullptr);
                    break;
                case Cell::Kind::Boolean:
                    check(
                        worksheet_write_boolean(sheet, row, 0, cell.number != 0.0 ? 1 : 0, nullptr),
                        target_, row_text(name, i));
                    sheets_.numbers.back().push_back(nullptr);
                    break;
                case Cell::Kind::Number:
                    number(sheet, name, i, cell.number);
                    break;
            }
        }
    }

    void numbers(const char* name, const char* header, const NumberArray& values) {
        lxw_worksheet* sheet = add_sheet(name, header, values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            number(sheet, name, i, values.values[i]);
        }
    }

    // One text cell a row: the SOURCE sheet.
    void texts(const char* name, const char* header, const std::vector<std::string>& texts) {
        lxw_worksheet* sheet = add_sheet(name, header, texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            check(worksheet_write_string(sheet, static_cast<lxw_row_t>(i + 1), 0,
                                         cell_text(texts[i], target_, row_text(name, i)), nullptr),
                  target_, row_text(name, i));
            sheets_.numbers.back().push_back(nullptr);
        }
    }

    const Sheets& sheets() const { return sheets_; }

  private:
    lxw_worksheet* add_sheet(const char* name, const char* header, std::size_t rows) {
        if (rows > max_value_rows) {
            fail(target_, std::string("sheet \"") + name + "\": " + std::to_string(rows) +
                              " values do not fit in a sheet (at most " +
                              std::to_string(max_value_rows) + ")");
        }
        lxw_worksheet* sheet = workbook_add_worksheet(book_, name);
        if (sheet == nullptr) {
            fail(target_, std::string("cannot add sheet \"") + name + "\"");
        }
        check(worksheet_write_string(sheet, 0, 0, header, nullptr), target_,
              sheet_location(name, 1));
        sheets_.names.emplace_back(name);
        sheets_.numbers.emplace_back();
        sheets_.numbers.back().reserve(rows);
        return sheet;
    }

    void number(lxw_worksheet* sheet, const char* name, std::size_t index, const double& x) {
        if (std::isnan(x)) {
            // No cell, which the reader reads back as not-a-number.
            sheets_.numbers.back().push_back(nullptr);
            return;
        }
        if (!std::isfinite(x)) {
            fail(target_, row_text(name, index) + ": an infinite value cannot be written");
        }
        check(worksheet_write_number(sheet, static_cast<lxw_row_t>(index + 1), 0, x, nullptr),
              target_, row_text(name, index));
        sheets_.numbers.back().push_back(&x);
    }

    lxw_workbook* book_;
    const std::filesystem::path& target_;
    Sheets sheets_;
};

// Whether a number text reads back as exactly x.
bool reads_back_as(const char* first, const char* last, double x) {
    double y = 0.0;
    const auto [end, ec] = std::from_chars(first, last, y);
    return ec == std::errc() && end == last && std::memcmp(&x, &y, sizeof x) == 0;
}

// Rewrites the <v> text of the number cells of a sheet part, as libxlsxwriter writes
// them (`<c r="A12"><v>...</v></c>`; other cells carry a t attribute), where it does not
// read back as the value. Sets changed when any text was replaced.
std::string round_trip_numbers(const std::string& xml, const NumberAt& numbers,
                               const std::string& sheet, const std::filesystem::path& target,
                               bool& changed) {
    static constexpr char kCell[] = "<c r=\"A";
    std::string out;
    out.reserve(xml.size() + xml.size() / 8);
    std::size_t done = 0;
    std::size_t written = 0;
    std::size_t at = xml.find(kCell);
    while (at != std::string::npos) {
        const char* digits = xml.data() + at + sizeof kCell - 1;
        std::size_t row = 0;
        const auto [end, ec] = std::from_chars(digits, xml.data() + xml.size(), row);
        const auto quote = static_cast<std::size_t>(end - xml.data());
        if (ec != std::errc() || quote + 1 >= xml.size() || xml[quote] != '"') {
            fail(target, "sheet \"" + sheet + "\": unexpected cell layout from the writer");
        }
        if (xml[quote + 1] == '>' && row >= 2) {
            const std::size_t open = quote + 2;
            const std::size_t close = xml.find("</v>", open);
            if (xml.compare(open, 3, "<v>") != 0 || close == std::string::npos ||
                row - 2 >= numbers.size() || numbers[row - 2] == nullptr) {
                fail(target, "sheet \"" + sheet + "\": unexpected number cell from the writer");
            }
            ++written;
            if (!reads_back_as(xml.data() + open + 3, xml.data() + close, *numbers[row - 2])) {
                char text[64];
                const auto [text_end, text_ec] =
                    std::to_chars(text, text + sizeof text, *numbers[row - 2]);
                if (text_ec != std::errc()) {
                    fail(target, row_text(sheet, row - 2) + ": cannot format the number");
                }
                out.append(xml, done, open + 3 - done);
                out.append(text, text_end);
                done = close;
                changed = true;
            }
        }
        at = xml.find(kCell, quote);
    }
    out.append(xml, done, std::string::npos);
    std::size_t expected = 0;
    for (const double* x : numbers) {
        expected += x != nullptr ? 1 : 0;
    }
    if (written != expected) {
        fail(target, "sheet \"" + sheet + "\": the writer left out number cells");
    }
    return out;
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

void rewrite_number_texts(const std::filesystem::path& file, const Sheets& sheets,
                          const std::filesystem::path& target) {
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(file.c_str(), 0, &error));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const std::string message = zip_error_strerror(&details);
        zip_error_fini(&details);
        fail(target, "cannot reopen the written workbook: " + message);
    }
    // The replaced parts must stay alive until the archive is closed.
    std::vector<DeflatedPart> parts;
    parts.reserve(sheets.names.size());
    for (std::size_t s = 0; s < sheets.names.size(); ++s) {
        const std::string part = "xl/worksheets/sheet" + std::to_string(s + 1) + ".xml";
        const zip_int64_t located = zip_name_locate(archive.get(), part.c_str(), 0);
        zip_stat_t stat;
        if (located < 0 ||
            zip_stat_index(archive.get(), static_cast<zip_uint64_t>(located), 0, &stat) != 0) {
            fail(target, "the written workbook has no part " + part);
        }
        const auto index = static_cast<zip_uint64_t>(located);
        std::string xml(static_cast<std::size_t>(stat.size), '\0');
        zip_file_t* entry = zip_fopen_index(archive.get(), index, 0);
        if (entry == nullptr) {
            fail(target, "cannot read back " + part + ": " + zip_strerror(archive.get()));
        }
        const zip_int64_t got = zip_fread(entry, xml.data(), xml.size());
        zip_fclose(entry);
        if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
            fail(target, "cannot read back " + part);
        }
        bool changed = false;
        std::string rewritten =
            round_trip_numbers(xml, sheets.numbers[s], sheets.names[s], target, changed);
        if (!changed) {
            continue;  // every number reads back: libxlsxwriter's part stays as it is
        }
        // Deflated here in one step by libdeflate and handed over as compressed data: libzip's
        // own deflate took about 0.3 s for the two rewritten sheets of a 16,000-point
        // catalogue, which is why they were stored before, at nearly twice the file size.
        parts.push_back(deflate_part(rewritten, target.string() + ": " + part));
        zip_source_t* source = deflated_source(archive.get(), parts.back());
        if (source == nullptr) {
            fail(target, "cannot replace " + part + ": " + zip_strerror(archive.get()));
        }
        if (zip_file_replace(archive.get(), index, source, 0) != 0) {
            zip_source_free(source);
            fail(target, "cannot replace " + part + ": " + zip_strerror(archive.get()));
        }
        // Keep the writer's time stamp: the same tables give the same bytes.
        zip_file_set_mtime(archive.get(), index, stat.mtime, 0);
    }
    if (zip_close(archive.get()) != 0) {
        fail(target, std::string("cannot complete the workbook: ") + zip_strerror(archive.get()));
    }
    (void)archive.release();
}

struct BookClose {
    // Frees a workbook left unfinished by an error without writing it.
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};

void write_to(const PropTables& tables, const std::filesystem::path& file,
              const std::filesystem::path& target) {
    std::unique_ptr<lxw_workbook, BookClose> book(workbook_new(file.c_str()));
    if (!book) {
        fail(target, "cannot start the workbook");
    }
    // A fixed creation time keeps the file byte-for-byte reproducible.
    lxw_doc_properties properties{};
    char title[] = "Propeller performance catalogue";
    properties.title = title;
    properties.created = 1704067200;  // 2024-01-01 00:00:00 UTC
    check(workbook_set_properties(book.get(), &properties), target, "properties");

    BookWriter writer(book.get(), target);
    writer.cells("DIAMETER", "Diameter (in)", tables.DIAMETER, false);
    writer.cells("PITCH", "Pitch (in)", tables.PITCH, true);
    writer.numbers("STARTNUM", "First point row", tables.STARTNUM);
    writer.numbers("ENDNUM", "Last point row", tables.ENDNUM);
    writer.numbers("V", "Airspeed (mph)", tables.V);
    writer.numbers("RPM", "Rotational speed (rpm)", tables.RPM);
    writer.numbers("HP", "Shaft power (hp)", tables.HP);
    writer.numbers("EFF", "Efficiency (fraction)", tables.EFF);
    if (!tables.SOURCE.empty()) {
        if (tables.SOURCE.size() != tables.DIAMETER.size()) {
            fail(target, "sheet \"SOURCE\": " + std::to_string(tables.SOURCE.size()) +
                             " sources for " + std::to_string(tables.DIAMETER.size()) +
                             " propellers");
        }
        writer.texts(source_sheet, source_header, tables.SOURCE);
    }
    if (has_static_sheets(tables)) {
        check_static_tables(tables, LayoutCheck::first_throws(target.string()));
        const NumberArray* const columns[] = {&tables.S_START, &tables.S_END, &tables.S_RPM,
                                              &tables.S_THRUST, &tables.S_POWER};
        for (std::size_t s = 0; s < static_sheet_order.size(); ++s) {
            writer.numbers(static_sheet_order[s], static_sheet_order[s], *columns[s]);
        }
    }
    check(workbook_close(book.release()), target, "cannot write the workbook");
    rewrite_number_texts(file, writer.sheets(), target);
}

}  // namespace

void write_catalogue(const PropTables& tables, const std::filesystem::path& target,
                     const OutputRules& rules) {
    write_file_safely(
        target, [&](OutputFile& file) { write_to(tables, file.temporary(), target); }, rules);
}

}  // namespace quorrin
