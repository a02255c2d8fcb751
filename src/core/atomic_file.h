#pragma once

#include <filesystem>
#include <functional>

namespace quorrin {

// Writes a file so that readers only ever see the old content or the whole new one:
// write_to fills a temporary file in the target's own folder, which then replaces the
// target by rename(2). When write_to throws, or the file cannot be completed, the temporary
// file is removed, the target is left as it was, and the error propagates (a CatalogueError
// naming the target for the file system's own failures).
void write_file_atomically(const std::filesystem::path& target,
                           const std::function<void(const std::filesystem::path& temporary)>& write_to);

}  // namespace quorrin
