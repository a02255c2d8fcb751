#pragma once

namespace quorrin::test_support {

// Raises a CatalogueError from code built without line tables (see tests/CMakeLists.txt).
[[noreturn]] void raise_without_line_tables();

}  // namespace quorrin::test_support
