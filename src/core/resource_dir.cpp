#include "core/resource_dir.h"

#include <system_error>

#ifndef QUORRIN_RESOURCE_SUBDIR
#define QUORRIN_RESOURCE_SUBDIR "share/quorrin"
#endif

namespace quorrin {

std::filesystem::path resource_dir_for_executable(const std::filesystem::path& executable) {
    const std::filesystem::path dir =
        executable.parent_path().parent_path() / QUORRIN_RESOURCE_SUBDIR;
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::canonical(dir, ec);
    return ec ? dir.lexically_normal() : resolved;
}

std::filesystem::path running_executable() {
    // The kernel's own record of the running image: independent of the working directory
    // and of how the program was started (a symbolic link, a relative path, PATH).
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

}  // namespace quorrin
