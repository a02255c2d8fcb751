// Writer of catalogue workbooks. libxlsxwriter builds the package: its content types,
// relationships, properties, styles and theme, and each sheet with its header alone. The
// cell parts (every sheet and the shared-string table) are then written here (sheet_xml.h),
// each deflated by libdeflate on a worker thread of its own, and put into the package in
// place of libxlsxwriter's with libzip, as already-deflated data.
//
// Writing the cells through libxlsxwriter cost most of an import's time at scale: it holds
// every cell in a tree, prints each number with printf ("%.16G", which does not read back
// for every double and follows the process's locale, so each sheet had to be reopened and
// rewritten) and deflates with zlib's default level. A catalogue of 160,000 propellers took
// 5.5 to 9.5 s to write that way. Here each number is formatted once with std::to_chars
// (locale-free, the shortest text that reads back as the same double) and each part is
// deflated in one step at libdeflate's fastest level.
#include "core/catalogue/writer.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/catalogue/cell_text.h"
#include "core/catalogue/deflated_part.h"
#include "core/catalogue/sheet_xml.h"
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

// What one sheet holds, checked and with its texts' places in the shared-string table, before
// any part is written.
struct SheetPlan {
    std::string name;
    std::uint32_t header = 0;  // index of the header's text
    const std::vector<Cell>* cells = nullptr;
    const NumberArray* numbers = nullptr;
    const std::vector<std::string>* texts = nullptr;
    std::vector<std::uint32_t> strings;  // each text cell's index, row by row
    std::size_t last_row = 1;            // of the sheet, the header's included
};

// Checks the tables sheet by sheet in the book's order, and gives the shared-string table's
// place of each text, in the order libxlsxwriter would have met them. The first fault found
// is thrown, naming its cell.
class BookPlan {
  public:
    explicit BookPlan(const std::filesystem::path& target) : target_(target) {}

    // DIAMETER (numbers, texts and booleans) and PITCH (texts only).
    void cells(const char* name, const char* header, const std::vector<Cell>& cells,
               bool text_only) {
        SheetPlan& sheet = add_sheet(name, header, cells.size());
        sheet.cells = &cells;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell& cell = cells[i];
            if (text_only && cell.kind != Cell::Kind::Text && cell.kind != Cell::Kind::Empty) {
                fail(target_, row_text(name, i) + ": a pitch is written as text only");
            }
            switch (cell.kind) {
                case Cell::Kind::Empty:
                    break;
                case Cell::Kind::Text:
                    text(sheet, cell.text, i);
                    break;
                case Cell::Kind::Boolean:
                    sheet.last_row = i + 2;
                    break;
                case Cell::Kind::Number:
                    number(sheet, cell.number, i);
                    break;
            }
        }
    }

    void numbers(const char* name, const char* header, const NumberArray& values) {
        SheetPlan& sheet = add_sheet(name, header, values.size());
        sheet.numbers = &values;
        for (std::size_t i = 0; i < values.size(); ++i) {
            number(sheet, values.values[i], i);
        }
    }

    // One text cell a row: the SOURCE sheet.
    void texts(const char* name, const char* header, const std::vector<std::string>& texts) {
        SheetPlan& sheet = add_sheet(name, header, texts.size());
        sheet.texts = &texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            text(sheet, texts[i], i);
        }
    }

    std::vector<SheetPlan>& sheets() { return sheets_; }
    const SharedStrings& strings() const { return strings_; }

  private:
    SheetPlan& add_sheet(const char* name, const char* header, std::size_t rows) {
        if (rows > max_value_rows) {
            fail(target_, std::string("sheet \"") + name + "\": " + std::to_string(rows) +
                              " values do not fit in a sheet (at most " +
                              std::to_string(max_value_rows) + ")");
        }
        SheetPlan& sheet = sheets_.emplace_back();
        sheet.name = name;
        sheet.header = strings_.add(header);
        return sheet;
    }

    // A text cell, refused when a workbook cannot hold it (a NUL byte, bytes that are not
    // UTF-8, more than a cell's length), naming the cell and quoting its text. The empty
    // text is no cell, as libxlsxwriter writes it.
    void text(SheetPlan& sheet, const std::string& text, std::size_t index) {
        if (const std::string problem = cell_text_problem(text); !problem.empty()) {
            fail(target_, row_text(sheet.name, index) + ": the text " + problem +
                              ", which a workbook cannot hold");
        }
        if (!text.empty()) {
            sheet.strings.push_back(strings_.add(text));
            sheet.last_row = index + 2;
        }
    }

    // Not-a-number is no cell, which the reader reads back as not-a-number.
    void number(SheetPlan& sheet, double x, std::size_t index) {
        if (std::isnan(x)) {
            return;
        }
        if (!std::isfinite(x)) {
            fail(target_, row_text(sheet.name, index) + ": an infinite value cannot be written");
        }
        sheet.last_row = index + 2;
    }

    const std::filesystem::path& target_;
    std::vector<SheetPlan> sheets_;
    SharedStrings strings_;
};

// A sheet's part, as planned.
std::string sheet_part(const SheetPlan& plan, bool selected) {
    const std::size_t rows = plan.cells != nullptr     ? plan.cells->size()
                             : plan.numbers != nullptr ? plan.numbers->size()
                                                       : plan.texts->size();
    SheetXml xml(selected, plan.last_row, rows);
    xml.shared(1, plan.header);
    std::size_t next_string = 0;
    if (plan.cells != nullptr) {
        for (std::size_t i = 0; i < rows; ++i) {
            const Cell& cell = (*plan.cells)[i];
            switch (cell.kind) {
                case Cell::Kind::Empty:
                    break;
                case Cell::Kind::Text:
                    if (!cell.text.empty()) {
                        xml.shared(i + 2, plan.strings[next_string++]);
                    }
                    break;
                case Cell::Kind::Boolean:
                    xml.boolean(i + 2, cell.number != 0.0);
                    break;
                case Cell::Kind::Number:
                    if (!std::isnan(cell.number)) {
                        xml.number(i + 2, cell.number);
                    }
                    break;
            }
        }
    } else if (plan.numbers != nullptr) {
        const std::vector<double>& values = plan.numbers->values;
        for (std::size_t i = 0; i < rows; ++i) {
            if (!std::isnan(values[i])) {
                xml.number(i + 2, values[i]);
            }
        }
    } else {
        for (std::size_t i = 0; i < rows; ++i) {
            if (!(*plan.texts)[i].empty()) {
                xml.shared(i + 2, plan.strings[next_string++]);
            }
        }
    }
    return xml.finish();
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Puts the parts in place of libxlsxwriter's of the same names in the package at file.
void replace_parts(const std::filesystem::path& file, const std::vector<std::string>& names,
                   const std::vector<DeflatedPart>& parts, const std::filesystem::path& target) {
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(file.c_str(), 0, &error));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const std::string message = zip_error_strerror(&details);
        zip_error_fini(&details);
        fail(target, "cannot reopen the written workbook: " + message);
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& part = names[k];
        const zip_int64_t located = zip_name_locate(archive.get(), part.c_str(), 0);
        zip_stat_t stat;
        if (located < 0 ||
            zip_stat_index(archive.get(), static_cast<zip_uint64_t>(located), 0, &stat) != 0) {
            fail(target, "the written workbook has no part " + part);
        }
        const auto index = static_cast<zip_uint64_t>(located);
        zip_source_t* source = deflated_source(archive.get(), parts[k]);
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

// libxlsxwriter's package: the planned sheets, each holding its header alone (the cell
// parts are replaced afterwards).
void write_skeleton(const std::vector<SheetPlan>& sheets, const std::vector<const char*>& headers,
                    const std::filesystem::path& file, const std::filesystem::path& target) {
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
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheets[s].name.c_str());
        if (sheet == nullptr) {
            fail(target, "cannot add sheet \"" + sheets[s].name + "\"");
        }
        check(worksheet_write_string(sheet, 0, 0, headers[s], nullptr), target,
              sheet_location(sheets[s].name, 1));
    }
    check(workbook_close(book.release()), target, "cannot write the workbook");
}

void write_to(const PropTables& tables, const std::filesystem::path& file,
              const std::filesystem::path& target) {
    BookPlan plan(target);
    std::vector<const char*> headers;
    const auto cells = [&](const char* name, const char* header, const std::vector<Cell>& c,
                           bool text_only) {
        headers.push_back(header);
        plan.cells(name, header, c, text_only);
    };
    const auto numbers = [&](const char* name, const char* header, const NumberArray& values) {
        headers.push_back(header);
        plan.numbers(name, header, values);
    };
    cells("DIAMETER", "Diameter (in)", tables.DIAMETER, false);
    cells("PITCH", "Pitch (in)", tables.PITCH, true);
    numbers("STARTNUM", "First point row", tables.STARTNUM);
    numbers("ENDNUM", "Last point row", tables.ENDNUM);
    numbers("V", "Airspeed (mph)", tables.V);
    numbers("RPM", "Rotational speed (rpm)", tables.RPM);
    numbers("HP", "Shaft power (hp)", tables.HP);
    numbers("EFF", "Efficiency (fraction)", tables.EFF);
    if (!tables.SOURCE.empty()) {
        if (tables.SOURCE.size() != tables.DIAMETER.size()) {
            fail(target, "sheet \"SOURCE\": " + std::to_string(tables.SOURCE.size()) +
                             " sources for " + std::to_string(tables.DIAMETER.size()) +
                             " propellers");
        }
        headers.push_back(source_header);
        plan.texts(source_sheet, source_header, tables.SOURCE);
    }
    if (has_static_sheets(tables)) {
        check_static_tables(tables, LayoutCheck::first_throws(target.string()));
        const NumberArray* const columns[] = {&tables.S_START, &tables.S_END, &tables.S_RPM,
                                              &tables.S_THRUST, &tables.S_POWER};
        for (std::size_t s = 0; s < static_sheet_order.size(); ++s) {
            numbers(static_sheet_order[s], static_sheet_order[s], *columns[s]);
        }
    }

    // Each cell part written and deflated on a thread of its own (or, where no thread can be
    // had, when its result is taken), while libxlsxwriter writes the rest of the package.
    const std::vector<SheetPlan>& sheets = plan.sheets();
    std::vector<std::string> names;
    std::vector<std::future<DeflatedPart>> jobs;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        names.push_back("xl/worksheets/sheet" + std::to_string(s + 1) + ".xml");
        jobs.push_back(std::async(std::launch::async | std::launch::deferred,
                                  [&sheets, s, what = target.string() + ": " + names.back()] {
                                      return deflate_part(sheet_part(sheets[s], s == 0), what);
                                  }));
    }
    names.emplace_back("xl/sharedStrings.xml");
    jobs.push_back(std::async(std::launch::async | std::launch::deferred,
                              [&plan, what = target.string() + ": " + names.back()] {
                                  return deflate_part(plan.strings().xml(), what);
                              }));
    std::vector<DeflatedPart> parts;
    try {
        write_skeleton(sheets, headers, file, target);
        for (std::future<DeflatedPart>& job : jobs) {
            parts.push_back(job.get());
        }
    } catch (...) {
        for (std::future<DeflatedPart>& job : jobs) {
            if (job.valid()) {
                job.wait();  // no worker outlives the tables it reads
            }
        }
        throw;
    }
    replace_parts(file, names, parts, target);
}

}  // namespace

void write_catalogue(const PropTables& tables, const std::filesystem::path& target,
                     const OutputRules& rules) {
    write_file_safely(
        target, [&](OutputFile& file) { write_to(tables, file.temporary(), target); }, rules);
}

}  // namespace quorrin
