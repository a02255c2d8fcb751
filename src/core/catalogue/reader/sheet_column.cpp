// A sheet part is parsed in pieces of about a thousand rows, so that its nodes are never
// all held at once (they take several times the text's size); an unusual sheet, one whose
// pieces could not be shown to be exactly its rows, is parsed whole (see
// column_a_in_pieces).
#include "core/catalogue/reader/sheet_column.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <exception>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

#include "core/catalogue/reader/reader_xml.h"
#include "core/catalogue/reader/sheet_rows.h"
#include "core/catalogue/reader/sheet_scanner.h"

namespace quorrin::detail {

namespace {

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
// Where the rows of a sheet lie, confirmed by parsing the part's text outside <sheetData>'s
// content (the root element with its namespace declarations and everything beside the
// rows) as a document of its own; nothing when anything is unusual.
struct SheetLayout {
    SheetDataSpan span;
    std::string root_name;
};

std::optional<SheetLayout> confirmed_layout(std::string_view whole) {
    // pugixml takes a NUL byte for the end of its input, of a piece as of the whole, so that
    // a piece could end early without a word where the whole fails.
    if (std::memchr(whole.data(), 0, whole.size()) != nullptr) {
        return std::nullopt;
    }
    const std::optional<SheetDataSpan> span = find_sheet_data(whole);
    if (!span) {
        return std::nullopt;
    }
    std::string skeleton;
    skeleton.reserve(span->begin + (whole.size() - span->end));
    skeleton.append(whole.substr(0, span->begin));
    skeleton.append(whole.substr(span->end));
    pugi::xml_document skeleton_doc;
    const pugi::xml_parse_result checked = skeleton_doc.load_buffer_inplace(
        skeleton.data(), skeleton.size(), sheet_options, pugi::encoding_auto);
    if (!checked || checked.encoding != pugi::encoding_utf8) {
        return std::nullopt;
    }
    const pugi::xml_node root = skeleton_doc.document_element();
    if (!is(root, "worksheet")) {
        return std::nullopt;
    }
    const pugi::xml_node sheet_data = child(root, "sheetData");
    if (!sheet_data || sheet_data.first_child() ||
        sheet_data.offset_debug() != static_cast<std::ptrdiff_t>(span->name) ||
        span->qualified_name != sheet_data.name()) {
        return std::nullopt;
    }
    return SheetLayout{*span, root.name()};
}

// The rows in the common form that the scanner reads, when the sheet's root carries no
// prefix (the scanner knows the unprefixed names only).
std::optional<std::string_view> scannable_rows(std::string_view whole,
                                               const std::optional<SheetLayout>& layout) {
    if (!layout || layout->root_name != "worksheet") {
        return std::nullopt;
    }
    return whole.substr(layout->span.begin, layout->span.end - layout->span.begin);
}

bool column_a_in_pieces(const Package& package, const std::vector<std::string>& shared_strings,
                        PartText& text, bool& text_changed, const std::string& context,
                        const std::optional<SheetLayout>& layout, std::vector<Cell>& out) {
    if (!layout) {
        return false;
    }
    const std::string_view whole(text.data.get(), text.size);
    const SheetDataSpan* const span = &layout->span;
    const std::size_t content_size = span->end - span->begin;

    const SheetNames names(layout->root_name);
    const std::string row_end = "</" + names.row + ">";
    SheetRows rows(package.display_name(), context, names, shared_strings);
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

std::vector<Cell> column_a_whole(const Package& package,
                                 const std::vector<std::string>& shared_strings, PartText& text,
                                 const std::string& part, const std::string& context) {
    pugi::xml_document doc;
    const pugi::xml_node root = package.parse(doc, text, part, context, sheet_options);
    if (!is(root, "worksheet")) {
        package.fail(context + part + " is not a worksheet");
    }
    const SheetNames names(root.name());
    const pugi::xml_node sheet_data = child(root, "sheetData");
    std::size_t row_elements = 0;
    for (pugi::xml_node row = sheet_data.first_child(); row; row = row.next_sibling()) {
        ++row_elements;
    }
    SheetRows rows(package.display_name(), context, names, shared_strings);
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
void check_pieces(const Package& package, const std::vector<std::string>& shared_strings,
                  const std::string& part, const std::string& context) {
    const auto same = [](const std::vector<Cell>& a, const std::vector<Cell>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Cell& x, const Cell& y) {
            return x.kind == y.kind && std::memcmp(&x.number, &y.number, sizeof x.number) == 0 &&
                   x.text == y.text;
        });
    };
    std::vector<Cell> in_pieces;
    std::optional<std::vector<Cell>> scanned;
    std::optional<std::vector<double>> scanned_numbers;
    std::string pieces_error;
    bool read_in_pieces = false;
    try {
        PartText text = package.read_part(part, context);
        bool text_changed = false;
        const std::string_view whole(text.data.get(), text.size);
        const std::optional<SheetLayout> layout = confirmed_layout(whole);
        if (const auto rows = scannable_rows(whole, layout)) {
            scanned = scan_column_a(*rows, shared_strings);
            scanned_numbers = scan_column_a_numbers(*rows, shared_strings);
        }
        read_in_pieces = column_a_in_pieces(package, shared_strings, text, text_changed, context,
                                            layout, in_pieces);
    } catch (const CatalogueError& e) {
        read_in_pieces = true;
        pieces_error = e.what();
    }
    // What the scanner reads, parsing reads the same, without an error; its numbers are those
    // cells' numbers, empty ones as not-a-number.
    if (scanned && (!read_in_pieces || !pieces_error.empty() || !same(*scanned, in_pieces))) {
        __builtin_trap();
    }
    if (scanned_numbers) {
        if (!scanned || scanned_numbers->size() != scanned->size()) {
            __builtin_trap();
        }
        for (std::size_t k = 0; k < scanned->size(); ++k) {
            const Cell& c = (*scanned)[k];
            const double x = (*scanned_numbers)[k];
            if (c.kind == Cell::Kind::Number ? std::memcmp(&x, &c.number, sizeof x) != 0
                                             : c.kind != Cell::Kind::Empty || !std::isnan(x)) {
                __builtin_trap();
            }
        }
    }
    if (!read_in_pieces) {
        return;
    }
    std::vector<Cell> whole;
    std::string whole_error;
    try {
        PartText text = package.read_part(part, context);
        whole = column_a_whole(package, shared_strings, text, part, context);
    } catch (const CatalogueError& e) {
        whole_error = e.what();
    }
    if (pieces_error != whole_error || !same(in_pieces, whole)) {
        __builtin_trap();
    }
}
#endif

}  // namespace

std::vector<Cell> read_column_a(const Package& package,
                                const std::vector<std::string>& shared_strings,
                                const std::string& part, const std::string& context) {
#ifdef QUORRIN_CHECK_PIECES
    check_pieces(package, shared_strings, part, context);
#endif
    PartText text = package.read_part(part, context);
    const std::string_view whole(text.data.get(), text.size);
    const std::optional<SheetLayout> layout = confirmed_layout(whole);
    if (const auto rows = scannable_rows(whole, layout)) {
        if (std::optional<std::vector<Cell>> cells = scan_column_a(*rows, shared_strings)) {
            return std::move(*cells);
        }
    }
    std::vector<Cell> cells;
    bool text_changed = false;
    if (column_a_in_pieces(package, shared_strings, text, text_changed, context, layout, cells)) {
        return cells;
    }
    if (text_changed) {
        text = PartText();
        text = package.read_part(part, context);
    }
    return column_a_whole(package, shared_strings, text, part, context);
}

std::optional<std::vector<double>> read_column_a_numbers(
    const Package& package, const std::vector<std::string>& shared_strings, const std::string& part,
    const std::string& context) {
#ifdef QUORRIN_CHECK_PIECES
    check_pieces(package, shared_strings, part, context);
#endif
    const PartText text = package.read_part(part, context);
    const std::string_view whole(text.data.get(), text.size);
    if (const auto rows = scannable_rows(whole, confirmed_layout(whole))) {
        return scan_column_a_numbers(*rows, shared_strings);
    }
    return std::nullopt;
}

}  // namespace quorrin::detail
