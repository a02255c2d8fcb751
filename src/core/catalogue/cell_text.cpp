/*
 * Checks that a text can stand in a catalogue cell: first its bytes, then its length, with the
 * first breach returned as words that follow a description of the text.
 */
#include "core/catalogue/cell_text.h"

#include <algorithm>

#include "core/input_file.h"
#include "core/quoted_field.h"

namespace quorrin {

std::string cell_text_problem(std::string_view text, std::size_t max_characters) {
    const std::size_t valid = valid_utf8_prefix(text);
    if (valid < text.size()) {
        return quoted_field(text.substr(0, valid)) +
               (text[valid] == '\0' ? " is followed by a NUL byte"
                                    : " is followed by bytes that are not UTF-8");
    }
    // Code points: every byte but the continuation bytes of a sequence.
    const auto characters =
        static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            // Only whole sequences get this far, so each character has one byte not of the form
            // 10xxxxxx: "é", two bytes, counts once.
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    if (characters > max_characters) {
        return quoted_field(text) + " is " + std::to_string(characters) +
               " characters long, more than " + std::to_string(max_characters);
    }
    return {};
}

}  // namespace quorrin
