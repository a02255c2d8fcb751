#pragma once

// Small helpers shared by the parts of the workbook reader: messages, and element and
// attribute lookup in parsed parts.

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "core/trim.h"

#include "core/errors.h"

namespace quorrin::detail {

// Every reader message starts with the file's name.
[[noreturn]] inline void fail(const std::string& file, const std::string& what) {
    throw CatalogueError(file + ": " + what);
}

inline std::string quoted(std::string_view s) {
    std::string out = "\"";
    out.append(s);
    out += '"';
    return out;
}

inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::string_view xml_trimmed(std::string_view s) {
    return trimmed(s, xml_whitespace);
}

// Element and attribute names compared without their namespace prefix, since some
// writers prefix every element ("x:row").
inline std::string_view local_name(const char* name) {
    std::string_view n(name);
    const auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

inline bool is(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && local_name(node.name()) == name;
}

inline pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (is(c, name)) {
            return c;
        }
    }
    return {};
}

inline const char* attribute(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (local_name(a.name()) == name) {
            return a.value();
        }
    }
    return nullptr;
}

// The text of an element: its character data and CDATA children joined.
inline void append_text(const pugi::xml_node& node, std::string& out) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        }
    }
}

}  // namespace quorrin::detail
