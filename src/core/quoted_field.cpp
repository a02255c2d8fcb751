#include "core/quoted_field.h"

namespace quorrin {

std::string quoted_field(std::string_view text) {
    // Counts characters as UTF-8 lead bytes, so a cut never splits a sequence.
    std::size_t cut = 0;
    std::size_t characters = 0;
    while (cut < text.size()) {
        const auto byte = static_cast<unsigned char>(text[cut]);
        if ((byte & 0xC0) != 0x80) {
            if (characters == quoted_field_limit) {
                break;
            }
            ++characters;
        }
        ++cut;
    }
    if (cut == text.size()) {
        return "\"" + std::string(text) + "\"";
    }
    return "\"" + std::string(text.substr(0, cut)) + "...\" (" + std::to_string(text.size()) +
           " bytes)";
}

}  // namespace quorrin
