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
// - A sheet is parsed in pieces of about a thousand rows, so that its nodes are never all
//   held at once (they take several times the text's size); an unusual sheet, one whose
//   pieces could not be shown to be exactly its rows, is parsed whole (see
//   column_a_in_pieces).
// Messages start with the file's name; those about a sheet name it and the sheet row
// ("sheet "V": row 12: ..."), counted as a spreadsheet counts them, header included.
#include "core/catalogue/workbook.h"

#include <zip.h>

#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/catalogue/xml_memory.h"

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
    bool column_a_in_pieces(PartText& text, bool& text_changed, const std::string& context,
                            std::vector<Cell>& out) const;
    std::vector<Cell> column_a_whole(PartText& text, const std::string& part,
                                     const std::string& context) const;
#ifdef QUORRIN_CHECK_PIECES
    void check_pieces(const std::string& part, const std::string& context) const;
#endif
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
            // Full: the data ends here when its size was claimed truly, which one byte more
            // tells without growing a buffer of the exact size to twice that.
            char probe;
            const zip_int64_t more = zip_fread(file, &probe, 1);
            if (more == 0) {
                break;
            }
            if (capacity >= max_part_size) {
                // Full to the limit: anything more is over it.
                zip_fclose(file);
                fail(context + name + " inflates to more than the limit of " +
                     std::to_string(max_part_size) + " bytes");
            }
            if (more < 0) {
                const std::string why = zip_error_strerror(zip_file_get_error(file));
                zip_fclose(file);
                fail(context + "cannot read " + name + ": " + why);
            }
            const std::size_t grown =
                std::min<std::size_t>(std::max<std::size_t>(capacity * 2, 1 << 16), max_part_size);
            std::unique_ptr<char[]> bigger(new char[grown]);
            std::memcpy(bigger.get(), out.data.get(), out.size);
            out.data = std::move(bigger);
            capacity = grown;
            out.data[out.size++] = probe;
            continue;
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

constexpr unsigned sheet_options = pugi::parse_minimal | pugi::parse_escapes | pugi::parse_cdata |
                                   pugi::parse_eol | pugi::parse_ws_pcdata_single;

// Element names of a sheet part with the prefix that its root element uses, so that the
// loop over possibly a million rows compares names with one strcmp each.
struct SheetNames {
    std::string row, c, v, is, t, r;
    explicit SheetNames(std::string_view root_name) {
        const auto colon = root_name.rfind(':');
        const std::string prefix(colon == std::string_view::npos ? std::string_view()
                                                                 : root_name.substr(0, colon + 1));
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

// Turns the <row> elements of one sheet, given in document order, into the cells of
// column A. Rows and cells without references continue the numbering of the ones before,
// also across the pieces in which a sheet is parsed.
class SheetRows {
  public:
    SheetRows(const std::string& file, const std::string& context, const SheetNames& names,
              const std::vector<std::string>& shared_strings)
        : file_(file), context_(context), names_(names), shared_strings_(shared_strings) {}

    // Called between pieces of the sheet with the share of the sheet read so far: the
    // column is made as long as the rows so far suggest it ends, and from then on grows
    // by small steps, so that it ends near its final size rather than up to twice that.
    void expect_from_share(double share_read);
    void reserve(std::size_t n) { cells_.reserve(n); }
    void row(const pugi::xml_node& row);
    std::vector<Cell> take() { return std::move(cells_); }

  private:
    [[noreturn]] void fail_row(const std::string& what) const {
        fail(file_, context_ + "row " + std::to_string(row_number_) + ": " + what);
    }
    void grow(std::size_t index);

    const std::string& file_;
    const std::string& context_;
    const SheetNames& names_;
    const std::vector<std::string>& shared_strings_;
    std::vector<Cell> cells_;  // sheet row 2 onward; grows only up to the last value
    unsigned long row_number_ = 0;
    std::string storage_;
    bool estimated_ = false;
};

constexpr std::size_t most_cells = max_row - 1;

void SheetRows::expect_from_share(double share_read) {
    if (share_read <= 0 || cells_.empty()) {
        return;
    }
    estimated_ = true;
    const std::size_t capacity = cells_.capacity();
    const double estimate = 1.02 * static_cast<double>(cells_.size()) / share_read;
    if (estimate > static_cast<double>(capacity)) {
        const std::size_t want = estimate < static_cast<double>(most_cells)
                                     ? static_cast<std::size_t>(estimate)
                                     : most_cells;
        cells_.reserve(std::max(want, std::min(capacity + capacity / 8, most_cells)));
    }
}

// Makes room for the cell at index.
void SheetRows::grow(std::size_t index) {
    const std::size_t capacity = cells_.capacity();
    const std::size_t step = estimated_ ? capacity + capacity / 8 : 2 * capacity;
    cells_.reserve(std::max(index + 1, std::min(step, most_cells)));
}

void SheetRows::row(const pugi::xml_node& row) {
    if (const char* r = plain_attribute(row, "r")) {
        const std::string_view ref = trimmed(r);
        unsigned long n = 0;
        const auto [ptr, ec] = std::from_chars(ref.data(), ref.data() + ref.size(), n);
        if (ec != std::errc() || ptr != ref.data() + ref.size() || n == 0 || n > max_row) {
            fail(file_, context_ + "row " + quoted(r) + " is not a row number from 1 to " +
                            std::to_string(max_row));
        }
        row_number_ = n;
    } else {
        // No reference: the row after the previous one, unless its cells say otherwise.
        ++row_number_;
        if (const pugi::xml_node c = child_named(row, names_.c)) {
            if (const char* cr = plain_attribute(c, "r")) {
                const CellRef ref = parse_cell_ref(trimmed(cr));
                if (ref.ok && ref.row != 0) {
                    row_number_ = ref.row;
                }
            }
        }
        if (row_number_ > max_row) {
            fail(file_, context_ + "more than " + std::to_string(max_row) + " rows");
        }
    }

    // Find the cell of column A: by its reference, or by its place in the row.
    pugi::xml_node cell_a;
    unsigned long column = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
        if (!named(c, names_.c)) {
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
    if (!cell_a || row_number_ < 2) {
        return;
    }

    Cell cell;
    const char* type_attr = plain_attribute(cell_a, "t");
    const std::string_view type = type_attr != nullptr ? std::string_view(type_attr) : "n";
    const pugi::xml_node v = child_named(cell_a, names_.v);
    const std::string_view value = v ? element_text(v, storage_) : std::string_view();
    if (type == "n") {
        std::string_view digits = trimmed(value);
        if (!digits.empty()) {  // else a styled blank, or a formula without a value
            if (digits.front() == '+') {
                digits.remove_prefix(1);
            }
            double x = 0.0;
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), x,
                                                   std::chars_format::general);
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
        if (const pugi::xml_node is_node = child_named(cell_a, names_.is)) {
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
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) {
            fail_row("shared string index " + quoted(value) + " is malformed");
        }
        if (index >= shared_strings_.size()) {
            fail_row("shared string " + std::to_string(index) +
                     " does not exist (the workbook has " + std::to_string(shared_strings_.size()) +
                     ")");
        }
        cell.kind = Cell::Kind::Text;
        cell.text = shared_strings_[index];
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
        return;
    }
    const std::size_t index = row_number_ - 2;
    if (index >= cells_.size()) {
        if (index >= cells_.capacity()) {
            grow(index);
        }
        cells_.resize(index + 1);
    }
    cells_[index] = std::move(cell);
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the content of a sheet's <sheetData> element lies in the part's text, found by
// looking at the text alone: the first start tag named sheetData (with any prefix) and
// the last end tag of that name. What is found is only a guess until a parser confirms it.
struct SheetDataSpan {
    std::size_t name = 0;   // offset of the element's name in the start tag
    std::size_t begin = 0;  // first byte after the start tag
    std::size_t end = 0;    // offset of the end tag's "<"
    std::string qualified_name;
};

std::optional<SheetDataSpan> find_sheet_data(std::string_view text) {
    constexpr std::string_view local = "sheetData";
    const auto name_char = [](char c) {
        return !is_space(c) && c != '<' && c != '>' && c != '/' && c != ':' && c != '=' &&
               c != '"' && c != '\'';
    };
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(local, from);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        from = at + 1;
        const std::size_t after = at + local.size();
        if (after >= text.size() ||
            !(is_space(text[after]) || text[after] == '>' || text[after] == '/')) {
            continue;
        }
        std::size_t name = at;
        if (name > 0 && text[name - 1] == ':') {  // a prefix: "<x:sheetData"
            std::size_t p = name - 1;
            while (p > 0 && name_char(text[p - 1])) {
                --p;
            }
            if (p == name - 1) {
                continue;
            }
            name = p;
        }
        if (name == 0 || text[name - 1] != '<') {
            continue;
        }
        // The end of the start tag; attribute values may hold ">".
        std::size_t i = after;
        char quote = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (i == text.size() || text[i - 1] == '/') {
            return std::nullopt;  // unterminated, or an empty element: nothing to split
        }
        SheetDataSpan span;
        span.name = name;
        span.begin = i + 1;
        span.qualified_name = std::string(text.substr(name, after - name));
        const std::string close = "</" + span.qualified_name;
        span.end = text.rfind(close);
        if (span.end == std::string_view::npos || span.end < span.begin) {
            return std::nullopt;
        }
        std::size_t k = span.end + close.size();
        while (k < text.size() && is_space(text[k])) {
            ++k;
        }
        if (k == text.size() || text[k] != '>') {
            return std::nullopt;
        }
        return span;
    }
}

// Sheets are parsed piece by piece, each piece a run of whole rows of about this size
// (about a thousand rows of a typical sheet). Fuzzing builds end a piece after every row,
// so that short inputs reach the boundaries.
#ifdef QUORRIN_CHECK_PIECES
constexpr std::size_t piece_bytes = 1;
#else
constexpr std::size_t piece_bytes = 64 * 1024;
#endif

}  // namespace

// Reads a sheet without ever holding the whole sheet as a document: the part's text
// outside <sheetData>'s content (the root element with its namespace declarations and
// everything beside the rows) is parsed as a document of its own, to check it and to
// confirm where sheetData lies, and the content is parsed in pieces of whole rows, one
// after another in one document, each as an XML fragment.
//
// A piece ends only after a row's end tag ("</row>" with the root's prefix). Found by
// text search, such an end tag may lie inside a comment, a CDATA section, an attribute
// value or a nested element; the piece then ends inside an unterminated construct or an
// unclosed element and fails to parse. A DOCTYPE, which a fragment accepts at its top
// level but a sheet may not hold, is seen in the parsed piece. So when every piece parses,
// the pieces are exactly the rows the whole document holds; and the whole is well-formed
// exactly when its skeleton and every piece are.
//
// Returns false when anything is unusual (no sheetData found, another encoding than
// UTF-8, a NUL byte, rows that do not end with a tag, a piece that fails to parse, a
// DOCTYPE): the caller then parses the sheet as one document, which gives the answer or
// the error that parsing the whole always gave. An error about a row is held back until
// every piece has parsed, so that malformed XML further down is still reported first, as
// it is when the whole is parsed at once.
bool Workbook::Impl::column_a_in_pieces(PartText& text, bool& text_changed,
                                        const std::string& context, std::vector<Cell>& out) const {
    const std::string_view whole(text.data.get(), text.size);
    // pugixml takes a NUL byte for the end of its input, of a piece as of the whole, so that
    // a piece could end early without a word where the whole fails.
    if (std::memchr(whole.data(), 0, whole.size()) != nullptr) {
        return false;
    }
    const std::optional<SheetDataSpan> span = find_sheet_data(whole);
    if (!span) {
        return false;
    }
    const std::size_t content_size = span->end - span->begin;

    std::string skeleton;
    skeleton.reserve(span->begin + (whole.size() - span->end));
    skeleton.append(whole.substr(0, span->begin));
    skeleton.append(whole.substr(span->end));
    pugi::xml_document skeleton_doc;
    const pugi::xml_parse_result checked = skeleton_doc.load_buffer_inplace(
        skeleton.data(), skeleton.size(), sheet_options, pugi::encoding_auto);
    if (!checked || checked.encoding != pugi::encoding_utf8) {
        return false;
    }
    const pugi::xml_node root = skeleton_doc.document_element();
    if (!is(root, "worksheet")) {
        return false;
    }
    const pugi::xml_node sheet_data = child(root, "sheetData");
    if (!sheet_data || sheet_data.first_child() ||
        sheet_data.offset_debug() != static_cast<std::ptrdiff_t>(span->name) ||
        span->qualified_name != sheet_data.name()) {
        return false;
    }

    const SheetNames names(root.name());
    const std::string row_end = "</" + names.row + ">";
    SheetRows rows(display_name, context, names, shared_strings);
    std::exception_ptr row_error;
    pugi::xml_document doc;
    // pugixml sets the last byte of its input aside and looks at it again only where a
    // construct may end with ">"; text followed by "<" and one more byte at the very end
    // passes unseen. Pieces that end with a row's end tag are safe; the last one, which
    // ends where sheetData's end tag starts, must end with ">" (not "<>") once the
    // whitespace before that end tag is set aside.
    std::size_t end = span->end;
    while (end > span->begin && is_space(whole[end - 1])) {
        --end;
    }
    if (end > span->begin &&
        (whole[end - 1] != '>' || (end - span->begin >= 2 && whole[end - 2] == '<'))) {
        return false;
    }
    char* const data = text.data.get();
    const std::string_view rows_text = whole.substr(0, end);
    // A fragment takes a DOCTYPE at its top level, which a sheet may not hold there; kept
    // as a node, it is seen and the sheet goes to the parser of the whole.
    constexpr unsigned piece_options = sheet_options | pugi::parse_fragment | pugi::parse_doctype;
    text_changed = true;  // parsing in place rewrites the text
    for (std::size_t at = span->begin; at < end;) {
        std::size_t piece_end = end;
        if (end - at > piece_bytes) {
            const std::size_t found = rows_text.find(row_end, at + piece_bytes);
            if (found != std::string_view::npos) {
                piece_end = found + row_end.size();
            }
        }
        const pugi::xml_parse_result parsed =
            doc.load_buffer_inplace(data + at, piece_end - at, piece_options, pugi::encoding_utf8);
        if (!parsed) {
            return false;
        }
        for (pugi::xml_node row = doc.first_child(); row; row = row.next_sibling()) {
            if (row.type() == pugi::node_doctype) {
                return false;
            }
            if (row_error || !named(row, names.row)) {
                continue;
            }
            try {
                rows.row(row);
            } catch (const CatalogueError&) {
                row_error = std::current_exception();
                rows.take();  // its cells are no longer needed
            }
        }
        at = piece_end;
        if (!row_error) {
            rows.expect_from_share(static_cast<double>(at - span->begin) /
                                   static_cast<double>(content_size));
        }
    }
    if (row_error) {
        std::rethrow_exception(row_error);
    }
    out = rows.take();
    return true;
}

std::vector<Cell> Workbook::Impl::column_a_whole(PartText& text, const std::string& part,
                                                 const std::string& context) const {
    pugi::xml_document doc;
    const pugi::xml_node root = parse(doc, text, part, context, sheet_options);
    if (!is(root, "worksheet")) {
        fail(context + part + " is not a worksheet");
    }
    const SheetNames names(root.name());
    const pugi::xml_node sheet_data = child(root, "sheetData");
    std::size_t row_elements = 0;
    for (pugi::xml_node row = sheet_data.first_child(); row; row = row.next_sibling()) {
        ++row_elements;
    }
    SheetRows rows(display_name, context, names, shared_strings);
    rows.reserve(row_elements);
    for (pugi::xml_node row = sheet_data.first_child(); row; row = row.next_sibling()) {
        if (named(row, names.row)) {
            rows.row(row);
        }
    }
    return rows.take();
}

#ifdef QUORRIN_CHECK_PIECES
// Fuzzing builds read every sheet that can be read in pieces also as one document, and stop
// the program if the two readings differ in any cell or in the error they end with.
void Workbook::Impl::check_pieces(const std::string& part, const std::string& context) const {
    const auto same = [](const std::vector<Cell>& a, const std::vector<Cell>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Cell& x, const Cell& y) {
            return x.kind == y.kind && std::memcmp(&x.number, &y.number, sizeof x.number) == 0 &&
                   x.text == y.text;
        });
    };
    std::vector<Cell> in_pieces;
    std::string pieces_error;
    bool read_in_pieces = false;
    try {
        PartText text = read_part(part, context);
        bool text_changed = false;
        read_in_pieces = column_a_in_pieces(text, text_changed, context, in_pieces);
    } catch (const CatalogueError& e) {
        read_in_pieces = true;
        pieces_error = e.what();
    }
    if (!read_in_pieces) {
        return;
    }
    std::vector<Cell> whole;
    std::string whole_error;
    try {
        PartText text = read_part(part, context);
        whole = column_a_whole(text, part, context);
    } catch (const CatalogueError& e) {
        whole_error = e.what();
    }
    if (pieces_error != whole_error || !same(in_pieces, whole)) {
        __builtin_trap();
    }
}
#endif

std::vector<Cell> Workbook::Impl::column_a(const std::string& sheet_name) const {
    const auto found = sheet_parts.find(sheet_name);
    if (found == sheet_parts.end()) {
        fail("no sheet named " + quoted(sheet_name));
    }
    const std::string context = "sheet " + quoted(sheet_name) + ": ";
    const std::string& part = found->second;
#ifdef QUORRIN_CHECK_PIECES
    check_pieces(part, context);
#endif
    PartText text = read_part(part, context);
    std::vector<Cell> cells;
    bool text_changed = false;
    if (column_a_in_pieces(text, text_changed, context, cells)) {
        return cells;
    }
    if (text_changed) {
        text = PartText();
        text = read_part(part, context);
    }
    return column_a_whole(text, part, context);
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

bool Workbook::has_sheet(const std::string& sheet_name) const {
    return impl_->sheet_parts.find(sheet_name) != impl_->sheet_parts.end();
}

const std::string& Workbook::display_name() const {
    return impl_->display_name;
}

}  // namespace quorrin
