#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "core/selection/answer_table.h"

namespace quorrin::selection {

// The csv columns of the table, then its first `rows` rows (all when fewer), written one
// row at a time: numbers as shortest round-trip texts, empty where there is none, flags as
// yes/no, lists ';'-separated, texts with their control characters as '?' (printable_name,
// as the tool's table shows them). What rank --format csv prints and the window saves.
void write_answer_csv(std::ostream& out, const AnswerTable& table, std::size_t rows);

// A list cell's items joined by ';', as the csv and the tool's text table show them.
std::string joined_list(const std::vector<std::string>& items);

}  // namespace quorrin::selection
