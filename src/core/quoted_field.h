#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorrin {

// The most characters of an input field that a message quotes.
inline constexpr std::size_t quoted_field_limit = 80;

// A field for a message: in double quotes, cut after quoted_field_limit characters (never
// inside a UTF-8 sequence) with "..." and the field's whole length after the quote, so
// that a huge field never floods a message: "abc", "1234...7890..." (20000 bytes).
std::string quoted_field(std::string_view text);

}  // namespace quorrin
