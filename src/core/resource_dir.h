#pragma once

#include <filesystem>

namespace quorrin {

// Where the resources lie relative to the executable, in the build tree as installed:
// <prefix>/bin/quorrin and <prefix>/share/quorrin/.
std::filesystem::path resource_dir_for_executable(const std::filesystem::path& executable);

// The running executable's own path, symbolic links resolved.
std::filesystem::path running_executable();

}  // namespace quorrin
