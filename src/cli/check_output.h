#pragma once

#include <iosfwd>
#include <string>

#include "core/catalogue/checks/checks.h"

namespace quorrin::cli {

// The check's report for a person: the verdict, one line per finding, the summary and the
// counts.
void print_check_text(std::ostream& out, const std::string& book, const CheckReport& report,
                      bool strict);

// The same report as one JSON document (with a final line feed).
std::string check_json(const std::string& book, const CheckReport& report, bool strict);

}  // namespace quorrin::cli
