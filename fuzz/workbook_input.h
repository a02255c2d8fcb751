#pragma once

// The one entry shared by the fuzzer (fuzz_workbook.cpp) and its replay test
// (tests/core/tst_fuzz_replay.cpp): the bytes of a file, read as start-up reads the catalogue.
//
// An input that does not start like a zip archive is taken as the XML of a sheet part
// (and, after a line "----", of the shared-string table) and wrapped into a workbook
// whose eight sheets all use that part, so that the fuzzer reaches the XML handling
// without first having to guess valid zip checksums.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/catalogue/prop_tables.h"
#include "core/errors.h"

namespace quorrin::fuzz {

inline std::string zip_parts(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (out == nullptr) {
        return {};
    }
    zip_source_keep(out);
    zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, nullptr);
    std::string bytes;
    if (za != nullptr) {
        for (const auto& [name, data] : parts) {
            zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
            if (s != nullptr && zip_file_add(za, name.c_str(), s, ZIP_FL_OVERWRITE) < 0) {
                zip_source_free(s);
            }
        }
        if (zip_close(za) == 0 && zip_source_open(out) == 0) {
            zip_source_seek(out, 0, SEEK_END);
            const zip_int64_t size = zip_source_tell(out);
            zip_source_seek(out, 0, SEEK_SET);
            if (size > 0) {
                bytes.resize(static_cast<std::size_t>(size));
                zip_source_read(out, bytes.data(), bytes.size());
            }
            zip_source_close(out);
        } else {
            zip_discard(za);
        }
    }
    zip_source_free(out);
    return bytes;
}

inline std::string wrap_sheet_xml(std::string_view input) {
    std::string sheet(input);
    std::string strings;
    const auto split = input.find("\n----\n");
    if (split != std::string_view::npos) {
        sheet = std::string(input.substr(0, split));
        strings = std::string(input.substr(split + 6));
    }
    const char* names[] = {"DIAMETER", "PITCH", "STARTNUM", "ENDNUM", "V", "RPM", "HP", "EFF"};
    std::string sheets;
    std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rS\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    for (int i = 0; i < 8; ++i) {
        const std::string id = "r" + std::to_string(i);
        sheets += std::string("<sheet name=\"") + names[i] + "\" sheetId=\"" +
                  std::to_string(i + 1) + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id +
                "\" Type=\"x/worksheet\" Target=\"worksheets/sheet.xml\"/>";
    }
    rels += "</Relationships>";
    std::vector<std::pair<std::string, std::string>> parts = {
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"urn:r\"><sheets>" + sheets + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet.xml", sheet},
    };
    if (!strings.empty()) {
        parts.emplace_back("xl/sharedStrings.xml", strings);
    }
    return zip_parts(parts);
}

// Runs one input. A CatalogueError is the expected way for a bad input to end; anything
// else (another exception, a crash, a sanitizer report) is a finding.
inline void run_workbook_input(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("PK", 0) != 0) {
        bytes = wrap_sheet_xml(bytes);
    }
    try {
        const Workbook book = Workbook::from_bytes(std::move(bytes), "fuzz.xlsx");
        // Each sheet on its own first, so that a failing sheet does not hide the rest.
        for (const char* name :
             {"DIAMETER", "PITCH", "STARTNUM", "ENDNUM", "V", "RPM", "HP", "EFF"}) {
            try {
                book.column_a(name);
            } catch (const CatalogueError&) {
            }
        }
        int calls = 0;
        const PropTables tables = read_prop_tables(book, [&] { ++calls; });
        const std::vector<std::string> names = prop_names(tables);
        if (calls != 1 || names.size() != tables.DIAMETER.size()) {
            __builtin_trap();  // the tables contradict their own contract
        }
    } catch (const CatalogueError&) {
    }
}

}  // namespace quorrin::fuzz
