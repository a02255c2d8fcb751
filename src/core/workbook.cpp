// Reader of Office Open XML workbooks: libzip opens the package, pugixml parses its parts.
//
// A workbook is a zip package. Its main part (normally xl/workbook.xml, named by the
// package relationships in _rels/.rels) lists the sheets by name and relationship id;
// the main part's own relationships (xl/_rels/workbook.xml.rels) map the ids to sheet
// parts and name the shared-string table. A sheet part holds rows of cells; only the
// cells of column A are interpreted.
//
// Decisions on inputs that real writers differ on or that are broken:
// - Part names are matched exactly first, then without regard to case (package part
//   names are case-insensitive).
// - Relationship targets are relative to the source part's folder ("worksheets/s1.xml")
//   or absolute from the package root ("/xl/worksheets/s1.xml").
// - Rows and cells are placed by their r references; a row or cell without one follows
//   the one before it. Row numbers run from 1 to 1048576 (the format's limit); a row
//   reference outside that range is malformed. Rows out of order are accepted and a
//   later cell for the same row replaces an earlier one.
// - Error cells (t="e") read as their text ("#DIV/0!"), which is what a spreadsheet
//   shows; a caller expecting a number rejects them like any text.
// - Formula cells read as their cached value; a formula without one reads as empty.
// - Error cells and date cells (t="d", an ISO date text) read as text.
// - A number text beyond the range of double reads as IEEE rounding gives it (an infinity
//   or zero); "inf", "nan", hexadecimal and decimal-comma texts are malformed.
// - Each part is inflated into memory with a limit of 1 GiB, which no real catalogue
//   comes near; larger claims are refused before anything is inflated. Files above 2 GiB
//   are refused unread.
// - Rows between the header and the last value of column A are materialised as empty
//   cells, so a sheet whose only value sits in row 1048576 gives about a million cells
//   (some 50 MB): bounded, and what the sheet's layout says.
// Messages start with the file's name; those about a sheet name it and the sheet row
// ("sheet "V": row 12: ..."), counted as a spreadsheet counts them, header included.
#include "core/workbook.h"

#include <zip.h>

#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/xml_memory.h"

namespace quorrin {

namespace {

constexpr zip_uint64_t max_part_size = zip_uint64_t{1} << 30;  // 1 GiB inflated
constexpr unsigned long max_row = 1048576;
constexpr unsigned long max_column = 16384;

[[noreturn]] void fail(const std::string& file, const std::string& what) {
    throw CatalogueError(file + ": " + what);
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    out.append(s);
    out += '"';
    return out;
}

// Element and attribute names compared without their namespace prefix, since some
// writers prefix every element ("x:row").
std::string_view local_name(const char* name) {
    std::string_view n(name);
    const auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

bool is(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && local_name(node.name()) == name;
}

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (is(c, name)) {
            return c;
        }
    }
    return {};
}

const char* attribute(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (local_name(a.name()) == name) {
            return a.value();
        }
    }
    return nullptr;
}

// The text of an element: its character data and CDATA children joined.
void append_text(const pugi::xml_node& node, std::string& out) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        }
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Spreadsheet strings escape characters that XML cannot carry as _xHHHH_ (for example
// _x000D_ for a carriage return); "_x005F_" escapes a literal underscore.
std::string unescape_ooxml(std::string s) {
    if (s.find("_x") == std::string::npos) {
        return s;
    }
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            unsigned cp = 0;
            bool ok = true;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                const int h = hex_value(s[k]);
                if (h < 0) {
                    ok = false;
                    break;
                }
                cp = cp * 16 + static_cast<unsigned>(h);
            }
            if (ok && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                append_utf8(out, cp);
                i += 7;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// The text of a string item (<si> or <is>): a plain <t>, or the <t> of each rich-text
// run <r>. Phonetic runs (<rPh>) are not part of the value.
std::string string_item_text(const pugi::xml_node& item) {
    std::string out;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (is(c, "t")) {
            append_text(c, out);
        } else if (is(c, "r")) {
            for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling()) {
                if (is(t, "t")) {
                    append_text(t, out);
                }
            }
        }
    }
    return unescape_ooxml(std::move(out));
}

std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Joins a relationship target to the folder of its source part and removes "." and ".."
// segments; an absolute target starts at the package root.
std::string resolve_target(const std::string& source_dir, std::string_view target) {
    std::string joined;
    if (!target.empty() && target.front() == '/') {
        joined = std::string(target.substr(1));
    } else {
        joined = source_dir + std::string(target);
    }
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty()) {
            out += '/';
        }
        out += s;
    }
    return out;
}

std::string folder_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string rels_part_of(const std::string& part) {
    const auto slash = part.rfind('/');
    if (slash == std::string::npos) {
        return "_rels/" + part + ".rels";
    }
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

struct Relationship {
    std::string id;
    std::string type;
    std::string part;  // resolved part name
};

// A cell reference such as "A12" or "AB7": column number from the letters, row number
// from the digits (either may be absent; 0 then).
struct CellRef {
    unsigned long column = 0;
    unsigned long row = 0;
    bool ok = false;
};

CellRef parse_cell_ref(std::string_view ref) {
    CellRef out;
    std::size_t i = 0;
    while (i < ref.size() && i < 4) {
        char c = ref[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c < 'A' || c > 'Z') {
            break;
        }
        out.column = out.column * 26 + static_cast<unsigned long>(c - 'A' + 1);
        ++i;
    }
    if (i == 0 || out.column > max_column) {
        return out;
    }
    if (i < ref.size()) {
        const char* first = ref.data() + i;
        const char* last = ref.data() + ref.size();
        const auto [ptr, ec] = std::from_chars(first, last, out.row);
        if (ec != std::errc() || ptr != last || out.row == 0 || out.row > max_row) {
            return out;
        }
    }
    out.ok = true;
    return out;
}

// A number text beyond the range of double, rounded as IEEE arithmetic rounds it: to an
// infinity or to zero. Writers do produce these: a value at the very top of the range
// written with 16 significant digits (1.797693134862316e+308) lies above it.
double beyond_range(std::string_view digits) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string text(digits);
    return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

// An inflated part. Not a std::string: that would zero every byte before inflating into it.
struct PartText {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

struct Workbook::Impl {
    detail::XmlMemoryScope xml_memory;  // first member: outlives every document below
    std::string display_name;
    std::string bytes;  // the whole package; libzip reads from it in place
    zip_t* archive = nullptr;
    std::map<std::string, std::string, std::less<>> sheet_parts;  // sheet name -> part
    std::vector<std::string> shared_strings;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        if (archive != nullptr) {
            zip_discard(archive);
        }
    }

    [[noreturn]] void fail(const std::string& what) const { quorrin::fail(display_name, what); }

    void open();
    bool has_part(const std::string& name) const;
    PartText read_part(const std::string& name, const std::string& context) const;
    pugi::xml_node parse(pugi::xml_document& doc, PartText& text, const std::string& name,
                         const std::string& context, unsigned options) const;
    std::vector<Relationship> relationships(const std::string& source_part) const;
    std::vector<Cell> column_a(const std::string& sheet_name) const;
};

bool Workbook::Impl::has_part(const std::string& name) const {
    return zip_name_locate(archive, name.c_str(), 0) >= 0 ||
           zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

PartText Workbook::Impl::read_part(const std::string& name, const std::string& context) const {
    zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
    if (index < 0) {
        index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
    }
    if (index < 0) {
        fail(context + "part " + name + " is missing");
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        fail(context + "cannot read " + name + ": " + zip_strerror(archive));
    }
    if ((st.valid & ZIP_STAT_SIZE) && st.size > max_part_size) {
        fail(context + name + " claims " + std::to_string(st.size) +
             " bytes uncompressed, more than the limit of " + std::to_string(max_part_size));
    }
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        fail(context + "cannot read " + name + ": " + zip_strerror(archive));
    }
    // Read into place when the size is known; the allocation trusts the claim only up to
    // a bound, beyond which the buffer grows as the data arrives.
    PartText out;
    std::size_t capacity = 1 << 16;
    if (st.valid & ZIP_STAT_SIZE) {
        zip_uint64_t bound = std::min<zip_uint64_t>(st.size, 256u << 20);
        if (st.valid & ZIP_STAT_COMP_SIZE) {
            // Deflate inflates at most about 1032 to 1; a claim beyond that is not believed.
            bound = std::min<zip_uint64_t>(bound, st.comp_size * 1032 + (1 << 16));
        }
        capacity = static_cast<std::size_t>(bound);
    }
    out.data.reset(new char[capacity]);
    for (;;) {
        if (out.size == capacity) {
            if (capacity >= max_part_size) {
                // Full to the limit: anything more is over it.
                char probe;
                const zip_int64_t more = zip_fread(file, &probe, 1);
                if (more != 0) {
                    zip_fclose(file);
                    fail(context + name + " inflates to more than the limit of " +
                         std::to_string(max_part_size) + " bytes");
                }
                break;
            }
            const std::size_t grown =
                std::min<std::size_t>(std::max<std::size_t>(capacity * 2, 1 << 16), max_part_size);
            std::unique_ptr<char[]> bigger(new char[grown]);
            std::memcpy(bigger.get(), out.data.get(), out.size);
            out.data = std::move(bigger);
            capacity = grown;
        }
        const zip_int64_t n = zip_fread(file, out.data.get() + out.size, capacity - out.size);
        if (n < 0) {
            const std::string why = zip_error_strerror(zip_file_get_error(file));
            zip_fclose(file);
            fail(context + "cannot read " + name + ": " + why);
        }
        if (n == 0) {
            break;
        }
        out.size += static_cast<std::size_t>(n);
    }
    if (zip_fclose(file) != 0) {
        fail(context + "cannot read " + name + ": " + zip_strerror(archive));
    }
    return out;
}

pugi::xml_node Workbook::Impl::parse(pugi::xml_document& doc, PartText& text,
                                     const std::string& name, const std::string& context,
                                     unsigned options) const {
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace(text.data.get(), text.size, options, pugi::encoding_auto);
    if (!result) {
        fail(context + name + " is not well-formed XML (" + result.description() + " at offset " +
             std::to_string(result.offset) + ")");
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        fail(context + name + " has no root element");
    }
    return root;
}

std::vector<Relationship> Workbook::Impl::relationships(const std::string& source_part) const {
    std::vector<Relationship> out;
    const std::string rels = rels_part_of(source_part);
    if (!has_part(rels)) {
        return out;
    }
    PartText text = read_part(rels, "");
    pugi::xml_document doc;
    const pugi::xml_node root = parse(doc, text, rels, "", pugi::parse_minimal);
    const std::string dir = folder_of(source_part);
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
        if (!is(r, "Relationship")) {
            continue;
        }
        const char* mode = attribute(r, "TargetMode");
        const char* target = attribute(r, "Target");
        if (target == nullptr || (mode != nullptr && std::strcmp(mode, "External") == 0)) {
            continue;
        }
        const char* type = attribute(r, "Type");
        const char* id = attribute(r, "Id");
        out.push_back(Relationship{id != nullptr ? id : "", type != nullptr ? type : "",
                                   resolve_target(dir, target)});
    }
    return out;
}

void Workbook::Impl::open() {
    if (bytes.empty()) {
        fail("not a workbook: the file is empty");  // libzip would take it for an empty archive
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        fail("cannot read as a zip archive: " + why);
    }
    archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        zip_source_free(source);
        std::string why = zip_error_strerror(&error);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        if (code == ZIP_ER_NOZIP) {
            fail("not a workbook: not a zip archive, or a truncated one");
        }
        fail("not a readable workbook (" + why + ")");
    }
    zip_error_fini(&error);

    // The main part: named by the package relationships, xl/workbook.xml by convention.
    std::string main_part;
    for (const auto& rel : relationships("")) {
        if (ends_with(rel.type, "/officeDocument") && has_part(rel.part)) {
            main_part = rel.part;
            break;
        }
    }
    if (main_part.empty()) {
        main_part = "xl/workbook.xml";
        if (!has_part(main_part)) {
            fail("not a workbook (no xl/workbook.xml)");
        }
    }

    std::map<std::string, std::string, std::less<>> targets;  // relationship id -> part
    std::string strings_part;
    for (const auto& rel : relationships(main_part)) {
        targets.emplace(rel.id, rel.part);
        if (ends_with(rel.type, "/sharedStrings") && strings_part.empty()) {
            strings_part = rel.part;
        }
    }

    PartText text = read_part(main_part, "");
    pugi::xml_document doc;
    const pugi::xml_node root =
        parse(doc, text, main_part, "", pugi::parse_minimal | pugi::parse_escapes);
    if (!is(root, "workbook")) {
        fail("not a workbook (" + main_part + " holds no workbook)");
    }
    for (pugi::xml_node s = child(child(root, "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (!is(s, "sheet")) {
            continue;
        }
        const char* name = attribute(s, "name");
        const char* id = attribute(s, "id");
        if (name == nullptr || id == nullptr) {
            continue;
        }
        const auto target = targets.find(std::string_view(id));
        if (target != targets.end()) {
            sheet_parts.emplace(name, target->second);
        }
    }

    if (strings_part.empty() && has_part("xl/sharedStrings.xml")) {
        strings_part = "xl/sharedStrings.xml";
    }
    if (!strings_part.empty() && has_part(strings_part)) {
        PartText strings = read_part(strings_part, "");
        pugi::xml_document sdoc;
        const pugi::xml_node sroot =
            parse(sdoc, strings, strings_part, "",
                  pugi::parse_minimal | pugi::parse_escapes | pugi::parse_cdata | pugi::parse_eol |
                      pugi::parse_ws_pcdata_single);
        for (pugi::xml_node si = sroot.first_child(); si; si = si.next_sibling()) {
            if (is(si, "si")) {
                shared_strings.push_back(string_item_text(si));
            }
        }
    }
}

namespace {

// Element names of a sheet part with the prefix that its root element uses, so that the
// loop over possibly a million rows compares names with one strcmp each.
struct SheetNames {
    std::string row, c, v, is, t, r;
    explicit SheetNames(const pugi::xml_node& root) {
        const std::string_view name(root.name());
        const auto colon = name.rfind(':');
        const std::string prefix(colon == std::string_view::npos ? std::string_view()
                                                                 : name.substr(0, colon + 1));
        row = prefix + "row";
        c = prefix + "c";
        v = prefix + "v";
        is = prefix + "is";
        t = prefix + "t";
        r = prefix + "r";
    }
};

bool named(const pugi::xml_node& node, const std::string& name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name.c_str()) == 0;
}

pugi::xml_node child_named(const pugi::xml_node& parent, const std::string& name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (named(c, name)) {
            return c;
        }
    }
    return {};
}

// Attributes of SpreadsheetML elements carry no namespace, hence no prefix.
const char* plain_attribute(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(a.name(), name) == 0) {
            return a.value();
        }
    }
    return nullptr;
}

// The text of an element, viewed in place when it is one run of character data (the usual
// case), else joined into storage.
std::string_view element_text(const pugi::xml_node& node, std::string& storage) {
    const pugi::xml_node first = node.first_child();
    if (!first) {
        return {};
    }
    if (!first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
        return first.value();
    }
    storage.clear();
    append_text(node, storage);
    return storage;
}

}  // namespace

std::vector<Cell> Workbook::Impl::column_a(const std::string& sheet_name) const {
    const auto found = sheet_parts.find(sheet_name);
    if (found == sheet_parts.end()) {
        fail("no sheet named " + quoted(sheet_name));
    }
    const std::string context = "sheet " + quoted(sheet_name) + ": ";
    const std::string& part = found->second;
    PartText text = read_part(part, context);
    pugi::xml_document doc;
    const pugi::xml_node root =
        parse(doc, text, part, context,
              pugi::parse_minimal | pugi::parse_escapes | pugi::parse_cdata | pugi::parse_eol |
                  pugi::parse_ws_pcdata_single);
    if (!is(root, "worksheet")) {
        fail(context + part + " is not a worksheet");
    }
    const SheetNames names(root);

    const pugi::xml_node sheet_data = child(root, "sheetData");
    std::size_t row_elements = 0;
    for (pugi::xml_node row = sheet_data.first_child(); row; row = row.next_sibling()) {
        ++row_elements;
    }
    std::vector<Cell> cells;  // sheet row 2 onward; grows only up to the last value
    cells.reserve(row_elements);
    unsigned long row_number = 0;
    std::string storage;
    // Messages are composed only when a row fails.
    const auto fail_row = [&](const std::string& what) {
        fail(context + "row " + std::to_string(row_number) + ": " + what);
    };
    for (pugi::xml_node row = sheet_data.first_child(); row; row = row.next_sibling()) {
        if (!named(row, names.row)) {
            continue;
        }
        if (const char* r = plain_attribute(row, "r")) {
            const std::string_view ref = trimmed(r);
            unsigned long n = 0;
            const auto [ptr, ec] = std::from_chars(ref.data(), ref.data() + ref.size(), n);
            if (ec != std::errc() || ptr != ref.data() + ref.size() || n == 0 || n > max_row) {
                fail(context + "row " + quoted(r) + " is not a row number from 1 to " +
                     std::to_string(max_row));
            }
            row_number = n;
        } else {
            // No reference: the row after the previous one, unless its cells say otherwise.
            ++row_number;
            if (const pugi::xml_node c = child_named(row, names.c)) {
                if (const char* cr = plain_attribute(c, "r")) {
                    const CellRef ref = parse_cell_ref(trimmed(cr));
                    if (ref.ok && ref.row != 0) {
                        row_number = ref.row;
                    }
                }
            }
            if (row_number > max_row) {
                fail(context + "more than " + std::to_string(max_row) + " rows");
            }
        }

        // Find the cell of column A: by its reference, or by its place in the row.
        pugi::xml_node cell_a;
        unsigned long column = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!named(c, names.c)) {
                continue;
            }
            if (const char* cr = plain_attribute(c, "r")) {
                const CellRef ref = parse_cell_ref(trimmed(cr));
                if (!ref.ok) {
                    fail_row("cell reference " + quoted(cr) + " is malformed");
                }
                column = ref.column;
            } else {
                ++column;
            }
            if (column == 1) {
                cell_a = c;
                break;
            }
        }
        if (!cell_a || row_number < 2) {
            continue;
        }

        Cell cell;
        const char* type_attr = plain_attribute(cell_a, "t");
        const std::string_view type = type_attr != nullptr ? std::string_view(type_attr) : "n";
        const pugi::xml_node v = child_named(cell_a, names.v);
        const std::string_view value = v ? element_text(v, storage) : std::string_view();
        if (type == "n") {
            std::string_view digits = trimmed(value);
            if (!digits.empty()) {  // else a styled blank, or a formula without a value
                if (digits.front() == '+') {
                    digits.remove_prefix(1);
                }
                double x = 0.0;
                const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                       x, std::chars_format::general);
                const bool all_read = ptr == digits.data() + digits.size();
                if (ec == std::errc::result_out_of_range && all_read) {
                    x = beyond_range(digits);
                } else if (ec != std::errc() || !all_read || !std::isfinite(x)) {
                    fail_row("number " + quoted(value) + " is malformed");
                }
                cell.kind = Cell::Kind::Number;
                cell.number = x;
            }
        } else if (type == "inlineStr") {
            if (const pugi::xml_node is_node = child_named(cell_a, names.is)) {
                cell.kind = Cell::Kind::Text;
                cell.text = string_item_text(is_node);
            } else if (v) {
                cell.kind = Cell::Kind::Text;
                cell.text = unescape_ooxml(std::string(value));
            }
        } else if (!v) {
            // A formula without a cached value, or a blank cell.
        } else if (type == "s") {
            const std::string_view digits = trimmed(value);
            std::size_t index = 0;
            const auto [ptr, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) {
                fail_row("shared string index " + quoted(value) + " is malformed");
            }
            if (index >= shared_strings.size()) {
                fail_row("shared string " + std::to_string(index) +
                         " does not exist (the workbook has " +
                         std::to_string(shared_strings.size()) + ")");
            }
            cell.kind = Cell::Kind::Text;
            cell.text = shared_strings[index];
        } else if (type == "str" || type == "e" || type == "d") {
            cell.kind = Cell::Kind::Text;
            cell.text = unescape_ooxml(std::string(value));
        } else if (type == "b") {
            const std::string_view b = trimmed(value);
            cell.kind = Cell::Kind::Boolean;
            if (b == "1" || b == "true") {
                cell.number = 1.0;
            } else if (b == "0" || b == "false") {
                cell.number = 0.0;
            } else {
                fail_row("boolean value " + quoted(value) + " is malformed");
            }
        } else {
            fail_row("cell type " + quoted(type) + " is unknown");
        }

        if (cell.kind == Cell::Kind::Empty) {
            continue;
        }
        const std::size_t index = row_number - 2;
        if (index >= cells.size()) {
            cells.resize(index + 1);
        }
        cells[index] = std::move(cell);
    }
    return cells;
}

Workbook::Workbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Workbook::Workbook(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    impl->display_name = path;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        fail(path, std::string("cannot open: ") + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        fail(path, "cannot open: not a regular file");
    }
    // Far above any catalogue, and below what the parts inside could be allowed to inflate to.
    constexpr off_t max_file_size = off_t{1} << 31;
    if (st.st_size > max_file_size) {
        std::fclose(f);
        fail(path,
             "the file is larger than the limit of " + std::to_string(max_file_size) + " bytes");
    }
    impl->bytes.resize(static_cast<std::size_t>(st.st_size));
    const std::size_t n = std::fread(impl->bytes.data(), 1, impl->bytes.size(), f);
    const bool read_error = std::ferror(f) != 0;
    std::fclose(f);
    if (read_error || n != impl->bytes.size()) {
        fail(path, "cannot read the file");
    }
    impl->open();
    impl_ = std::move(impl);
}

Workbook Workbook::from_bytes(std::string bytes, const std::string& display_name) {
    auto impl = std::make_unique<Impl>();
    impl->display_name = display_name;
    impl->bytes = std::move(bytes);
    impl->open();
    return Workbook(std::move(impl));
}

Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

std::vector<Cell> Workbook::column_a(const std::string& sheet_name) const {
    return impl_->column_a(sheet_name);
}

const std::string& Workbook::display_name() const {
    return impl_->display_name;
}

}  // namespace quorrin
