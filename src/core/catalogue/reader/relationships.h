#pragma once

// Relationships between parts, and the lookup of the workbook's sheets through them.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/reader/package.h"

namespace quorrin::detail {

struct Relationship {
    std::string id;
    std::string type;
    std::string part;  // resolved part name
};

// The internal relationships of a part ("" for the package itself), in document order;
// none when the part has no relationships part.
std::vector<Relationship> relationships(const Package& package, const std::string& source_part);

// Joins a relationship target to the folder of its source part and removes "." and ".."
// segments; an absolute target starts at the package root.
std::string resolve_target(const std::string& source_dir, std::string_view target);

// The workbook's sheets by name, and its shared-string table.
struct SheetIndex {
    std::map<std::string, std::string, std::less<>> sheet_parts;  // sheet name -> part
    std::string strings_part;                                     // empty when there is none
};

SheetIndex index_sheets(const Package& package);

}  // namespace quorrin::detail
