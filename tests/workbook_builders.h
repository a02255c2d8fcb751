#pragma once

// Helpers for tests that need workbooks: real ones written by libxlsxwriter, and raw zip
// packages assembled part by part (for layouts no writer produces and for broken files).

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace testwb {

struct Blank {};  // a styled cell without a value
using Value = std::variant<std::monostate, double, std::string, bool, Blank>;

struct Sheet {
    std::string name;
    std::vector<Value> rows;  // sheet row 2 downward; std::monostate leaves the row out
    Value header = std::string("value");
};

enum class Writer { SharedStrings, ConstantMemory };

inline void write_value(lxw_worksheet* ws, lxw_format* blank_format, lxw_row_t row,
                        const Value& v) {
    if (const double* d = std::get_if<double>(&v)) {
        worksheet_write_number(ws, row, 0, *d, nullptr);
    } else if (const std::string* s = std::get_if<std::string>(&v)) {
        worksheet_write_string(ws, row, 0, s->c_str(), nullptr);
    } else if (const bool* b = std::get_if<bool>(&v)) {
        worksheet_write_boolean(ws, row, 0, *b ? 1 : 0, nullptr);
    } else if (std::holds_alternative<Blank>(v)) {
        worksheet_write_blank(ws, row, 0, blank_format);
    }
}

// Writes the sheets with libxlsxwriter, in the order given, to path.
inline void write_xlsx(const std::string& path, const std::vector<Sheet>& sheets,
                       Writer writer = Writer::SharedStrings) {
    lxw_workbook_options options{};
    options.constant_memory = writer == Writer::ConstantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    if (wb == nullptr) {
        throw std::runtime_error("cannot create " + path);
    }
    lxw_format* blank_format = workbook_add_format(wb);
    format_set_bold(blank_format);
    for (const Sheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name.c_str());
        if (ws == nullptr) {
            throw std::runtime_error("cannot add sheet " + sheet.name);
        }
        write_value(ws, blank_format, 0, sheet.header);
        for (std::size_t k = 0; k < sheet.rows.size(); ++k) {
            write_value(ws, blank_format, static_cast<lxw_row_t>(k + 1), sheet.rows[k]);
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR) {
        throw std::runtime_error("cannot write " + path);
    }
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A zip package of the given parts, in memory. stored: no compression, so that the
// parts' bytes can be found and damaged in the result.
inline std::string make_zip(const std::vector<std::pair<std::string, std::string>>& parts,
                            bool stored = false) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(out);
    zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    if (za == nullptr) {
        throw std::runtime_error("zip_open_from_source failed");
    }
    for (const auto& [name, data] : parts) {
        zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(za, name.c_str(), s, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(s);
            throw std::runtime_error("zip_file_add failed");
        }
        if (stored) {
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
    }
    if (zip_close(za) != 0) {
        throw std::runtime_error("zip_close failed");
    }
    std::string bytes;
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(out)));
    zip_source_seek(out, 0, SEEK_SET);
    zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

constexpr const char* rel_ns =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

struct RawSheet {
    std::string name;
    std::string xml;  // the whole worksheet part
};

struct RawOptions {
    std::string shared_strings;  // the whole sharedStrings part, or empty for none
    bool absolute_targets = false;
    bool stored = false;
};

// A minimal workbook package around hand-written sheet parts.
inline std::vector<std::pair<std::string, std::string>> raw_parts(
    const std::vector<RawSheet>& sheets, const RawOptions& options = {}) {
    std::string sheets_xml;
    std::string rels = std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"") +
                       "http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<std::pair<std::string, std::string>> parts;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        sheets_xml +=
            "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel_ns + "/worksheet\" Target=\"" +
                (options.absolute_targets ? "/xl/" : "") + "worksheets/sheet" + n + ".xml\"/>";
        parts.emplace_back("xl/worksheets/sheet" + n + ".xml", sheets[i].xml);
    }
    if (!options.shared_strings.empty()) {
        rels += std::string("<Relationship Id=\"rIdS\" Type=\"") + rel_ns +
                "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.emplace_back("xl/sharedStrings.xml", options.shared_strings);
    }
    rels += "</Relationships>";
    parts.emplace_back("xl/workbook.xml", std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") +
                                              main_ns + "\" xmlns:r=\"" + rel_ns + "\"><sheets>" +
                                              sheets_xml + "</sheets></workbook>");
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
    return parts;
}

inline std::string raw_workbook(const std::vector<RawSheet>& sheets,
                                const RawOptions& options = {}) {
    return make_zip(raw_parts(sheets, options), options.stored);
}

// A worksheet part around the given sheetData content.
inline std::string sheet_xml(const std::string& rows) {
    return std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + main_ns + "\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// Sets the uncompressed size that the local and central headers of the named entry claim.
// Sets the CRC-32 that the local and central headers of the named entry claim.
inline void set_claimed_crc(std::string& zip, const std::string& name, std::uint32_t crc) {
    // Local header "PK\3\4": CRC at offset 14, name at 30. Central "PK\1\2": 16 and 46.
    for (std::size_t at = 0; (at = zip.find("PK", at)) != std::string::npos; ++at) {
        if (at + 46 > zip.size()) {
            break;
        }
        std::size_t field = 0;
        if (zip[at + 2] == 3 && zip[at + 3] == 4 && zip.compare(at + 30, name.size(), name) == 0) {
            field = at + 14;
        } else if (zip[at + 2] == 1 && zip[at + 3] == 2 &&
                   zip.compare(at + 46, name.size(), name) == 0) {
            field = at + 16;
        }
        for (int i = 0; field != 0 && i < 4; ++i) {
            zip[field + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
        }
    }
}

// The offset of the named entry's data (after its local header).
inline std::size_t entry_data(const std::string& zip, const std::string& name) {
    for (std::size_t at = 0; (at = zip.find("PK\3\4", at)) != std::string::npos; ++at) {
        if (at + 30 <= zip.size() && zip.compare(at + 30, name.size(), name) == 0) {
            const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(zip[k]); };
            return at + 30 + name.size() + byte(at + 28) + 256u * byte(at + 29);
        }
    }
    return std::string::npos;
}

inline void set_claimed_size(std::string& zip, const std::string& name, std::uint32_t size) {
    const auto put32 = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) {
            zip[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    };
    // Local header "PK\3\4": size at offset 22, name at 30. Central "PK\1\2": 24 and 46.
    for (std::size_t at = 0; (at = zip.find("PK", at)) != std::string::npos; ++at) {
        if (at + 46 > zip.size()) {
            break;
        }
        if (zip[at + 2] == 3 && zip[at + 3] == 4 && zip.compare(at + 30, name.size(), name) == 0) {
            put32(at + 22);
        } else if (zip[at + 2] == 1 && zip[at + 3] == 2 &&
                   zip.compare(at + 46, name.size(), name) == 0) {
            put32(at + 24);
        }
    }
}

}  // namespace testwb
