#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorrin {

// The most characters (code points) a text cell of a workbook holds.
inline constexpr std::size_t max_cell_characters = 32767;

// The most characters of a name that an input gives a propeller (a size word with its model
// suffix, a pitch text): far beyond any real name, and few enough that the texts a catalogue
// builds of a name and a few words more stay within a cell.
inline constexpr std::size_t max_name_characters = 1000;

// Why text cannot be a text of the catalogue of at most max_characters characters, as the
// text quoted and what is wrong with it, to follow the text's description ("the size word
// "10x7..." (40004 bytes) is 40004 characters long, more than 1000"); empty when it can.
// A text holds UTF-8 without NUL bytes (a workbook's XML cannot hold anything else) and no
// more than max_characters characters.
std::string cell_text_problem(std::string_view text,
                              std::size_t max_characters = max_cell_characters);

}  // namespace quorrin
