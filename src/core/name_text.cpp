#include "core/name_text.h"

#include <cstdio>

namespace quorrin {

namespace {

constexpr char32_t no_character = 0x110000;

// The character of text at i that no name may hold, with its length in bytes; no_character
// when the character there is allowed.
char32_t forbidden_at(std::string_view text, std::size_t i, std::size_t& length) {
    const auto c = static_cast<unsigned char>(text[i]);
    length = 1;
    if (c < 0x20 || c == 0x7F) {
        return c;
    }
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
        length = 2;
        return static_cast<unsigned char>(text[i + 1]);
    }
    if (text.substr(i).starts_with("\xEF\xBB\xBF")) {
        length = 3;
        return 0xFEFF;
    }
    return no_character;
}

}  // namespace

std::string forbidden_in_name(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t length = 0;
        const char32_t code = forbidden_at(text, i, length);
        if (code != no_character) {
            // Room for any code the compiler cannot rule out, though only up to U+FEFF is found.
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
            return hex;
        }
    }
    return {};
}

std::string printable_name(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        if (forbidden_at(text, i, length) != no_character) {
            out += '?';
        } else {
            out += text[i];
        }
        i += length;
    }
    return out;
}

}  // namespace quorrin
