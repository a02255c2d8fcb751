/*
 * Builds the XML of a worksheet and of the shared-string table by appending to strings. The
 * SheetXml constructor writes everything up to the opening of the sheet data, each cell call adds
 * a complete row, and finish closes the part, so rows stand in the order of the calls. A shared
 * cell holds only the index that SharedStrings::add returned; the texts are escaped later, when
 * xml() writes the table.
 */
#include "core/catalogue/sheet_xml.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace quorrin {

namespace {

constexpr std::string_view xml_declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view main_namespace =
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Appends a whole number at out and returns the end.
char* put(char* out, std::size_t n) {
    // A 64-bit number has at most 20 digits, so the 24 characters offered are enough.
    return std::to_chars(out, out + 24, n).ptr;
}

// Writes no terminator; the caller's buffer must have room for the text.
char* put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

SheetXml::SheetXml(bool selected, std::size_t last_row, std::size_t rows) {
    // A row of a number cell takes about 60 bytes.
    xml_.reserve(600 + rows * 64);
    xml_ += xml_declaration;
    xml_ += "<worksheet ";
    xml_ += main_namespace;
    xml_ +=
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1";
    // With last_row 5 the range is A1:A5; the header alone leaves the single cell A1.
    if (last_row > 1) {
        xml_ += ":A" + std::to_string(last_row);
    }
    xml_ += "\"/><sheetViews><sheetView ";
    xml_ += selected ? "tabSelected=\"1\" " : "";
    xml_ +=
        "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
}

void SheetXml::number(std::size_t row, double x) {
    // The markup takes 36 characters, two row numbers at most 20 each and the value at most 24:
    // 100 of the 160.
    char text[160];
    char* at = put(text, "<row r=\"");
    at = put(at, row);
    at = put(at, "\"><c r=\"A");
    at = put(at, row);
    at = put(at, "\"><v>");
    // Whole numbers below 2^53 (row numbers, speeds) as their digits, several times faster
    // than the shortest-text search and read back the same; -0 keeps its sign that way.
    if (std::abs(x) < 9007199254740992.0 && x == std::trunc(x) && !std::signbit(x)) {
        // Only a non-negative whole number gets here, so the cast is exact; -3 and 2.5 take the
        // other branch.
        at = put(at, static_cast<std::size_t>(x));
    } else {
        at = std::to_chars(at, at + 32, x).ptr;
    }
    at = put(at, "</v></c></row>");
    xml_.append(text, at);
}

void SheetXml::shared(std::size_t row, std::uint32_t index) {
    char text[160];
    char* at = put(text, "<row r=\"");
    at = put(at, row);
    at = put(at, "\"><c r=\"A");
    at = put(at, row);
    at = put(at, "\" t=\"s\"><v>");
    at = put(at, index);
    at = put(at, "</v></c></row>");
    xml_.append(text, at);
}

void SheetXml::boolean(std::size_t row, bool value) {
    char text[160];
    char* at = put(text, "<row r=\"");
    at = put(at, row);
    at = put(at, "\"><c r=\"A");
    at = put(at, row);
    at = put(at, value ? "\" t=\"b\"><v>1</v></c></row>" : "\" t=\"b\"><v>0</v></c></row>");
    xml_.append(text, at);
}

std::string SheetXml::finish() {
    xml_ +=
        "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
        "header=\"0.3\" footer=\"0.3\"/></worksheet>";
    // A member is not moved implicitly on return; without the move the whole sheet text would be
    // copied.
    return std::move(xml_);
}

std::uint32_t SharedStrings::add(std::string_view text) {
    ++count_;
    // The size before the append is the next free index, and emplace leaves a known text's entry
    // alone. Adding a, b, a returns 0, 1, 0, with a count of 3 and 2 unique.
    const auto [at, fresh] = index_.emplace(text, static_cast<std::uint32_t>(texts_.size()));
    if (fresh) {
        texts_.push_back(text);
    }
    return at->second;
}

std::string SharedStrings::xml() const {
    std::string out;
    // Only an estimate: escapes and the preserve attribute may take more, and the string then
    // grows.
    std::size_t size = 300;
    for (const std::string_view text : texts_) {
        size += text.size() + 20;
    }
    out.reserve(size);
    out += xml_declaration;
    out += "<sst ";
    out += main_namespace;
    out += " count=\"" + std::to_string(count_) + "\" uniqueCount=\"" +
           std::to_string(texts_.size()) + "\">";
    for (const std::string_view text : texts_) {
        bool preserve = false;
        const std::string escaped = escaped_cell_text(text, preserve);
        out += preserve ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        out += escaped;
        out += "</t></si>";
    }
    out += "</sst>";
    return out;
}

std::string escaped_cell_text(std::string_view text, bool& preserve) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Where char is signed, UTF-8 bytes from 0x80 up would otherwise compare below 0x20 and be
        // escaped as control characters.
        const auto byte = static_cast<unsigned char>(c);
        // A carriage return becomes _x000D_; left raw, an XML parser would turn it into a line
        // feed.
        if (byte < 0x20 && c != '\t' && c != '\n') {
            out += "_x00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
            out += '_';
        } else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && is_hex(text[i + 2]) &&
                   is_hex(text[i + 3]) && is_hex(text[i + 4]) && is_hex(text[i + 5]) &&
                   text[i + 6] == '_') {
            // "_x0041_" would read back as "A": its underscore is escaped itself.
            out += "_x005F_";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    // Judged on the escaped text, so a trailing control character ends in an underscore and needs
    // no preserving. The empty test must come first, as front and back need a character.
    preserve = !out.empty() && (is_blank(out.front()) || is_blank(out.back()));
    return out;
}

}  // namespace quorrin
