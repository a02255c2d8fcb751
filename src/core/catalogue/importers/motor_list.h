#pragma once

#include <filesystem>
#include <vector>

#include "core/performance/motor.h"

namespace quorrin {

// A motor list: a CSV file whose header names the columns name, kv, rm, i0 and max_current
// in any order (matched as test-stand headers are: any case, '_', '-', '.' and blanks alike,
// a byte order mark before the header skipped), other columns ignored. The figures are
// numbers as a person types them (typed_number.h: no exponent, no infinity, at most
// max_typed_magnitude), blanks around them allowed; max_current may be empty. Throws
// CatalogueError naming the file and line for a missing or repeated column, a short row, a
// name holding a control character or a byte order mark, and a bad figure.
std::vector<Motor> read_motor_list(const std::filesystem::path& path);

}  // namespace quorrin
