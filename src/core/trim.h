#pragma once

#include <string_view>

namespace quorrin {

// The text without the blanks at either end: spaces and tabs, as fields of text files
// have them; XML's whitespace (with carriage return and line feed) where it is asked for.
inline constexpr std::string_view field_blanks = " \t";
inline constexpr std::string_view xml_whitespace = " \t\r\n";

inline std::string_view trimmed(std::string_view text, std::string_view blanks = field_blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace quorrin
