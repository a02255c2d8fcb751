#include "cli/common.h"

#include <unistd.h>

#include "core/resource_dir.h"

namespace quorrin::cli {

std::filesystem::path installed_catalogue() {
    return resource_dir_for_executable(running_executable()) / "PROP_DATA.xlsx";
}

std::filesystem::path catalogue_or_installed(const std::string& book) {
    return book.empty() ? installed_catalogue() : std::filesystem::path(book);
}

bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool stderr_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace quorrin::cli
