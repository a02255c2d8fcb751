/*
 * Reads a workbook's shared-string part into a vector in document order, one entry per si element.
 * Each entry joins the item's plain and rich-text pieces, and only the joined text has its _xHHHH_
 * escapes decoded to UTF-8.
 */
#include "core/catalogue/reader/shared_strings.h"

#include <utility>

#include "core/catalogue/reader/reader_xml.h"

namespace quorrin::detail {

namespace {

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

// Three bytes are enough, since four hex digits reach at most 0xFFFF. For example, 0xE9 gives C3
// A9.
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

}  // namespace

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
            // Surrogate halves have no valid UTF-8 form, so such an escape stays as literal text.
            if (ok && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                append_utf8(out, cp);
                // Skips the whole escape, so decoded output is never scanned again:
                // "_x005F_x000D_" yields the literal "_x000D_", not a carriage return.
                i += 7;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

std::string string_item_text(const pugi::xml_node& item) {
    std::string out;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (is(c, "t")) {
            append_text(c, out);
        } else if (is(c, "r")) {
            // Rich text keeps its characters in t elements inside each run; other children, such
            // as phonetic runs, add nothing.
            for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling()) {
                if (is(t, "t")) {
                    append_text(t, out);
                }
            }
        }
    }
    return unescape_ooxml(std::move(out));
}

std::vector<std::string> read_shared_strings(const Package& package, const std::string& part) {
    std::vector<std::string> out;
    PartText strings = package.read_part(part, "");
    pugi::xml_document sdoc;
    // The document points into the buffer of strings, which must outlive it.
    // parse_ws_pcdata_single keeps a t holding only spaces, which parse_minimal alone would drop.
    const pugi::xml_node sroot =
        package.parse(sdoc, strings, part, "",
                      pugi::parse_minimal | pugi::parse_escapes | pugi::parse_cdata |
                          pugi::parse_eol | pugi::parse_ws_pcdata_single);
    for (pugi::xml_node si = sroot.first_child(); si; si = si.next_sibling()) {
        if (is(si, "si")) {
            // An item without text still adds an empty string, so later positions do not shift.
            out.push_back(string_item_text(si));
        }
    }
    return out;
}

}  // namespace quorrin::detail
