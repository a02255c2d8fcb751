#include "cli/common.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "core/catalogue/size_doubts.h"
#include "core/errors.h"
#include "core/resource_dir.h"

namespace quorrin::cli {

std::filesystem::path installed_catalogue() {
    const std::filesystem::path executable = running_executable();
    // Without its own path the program would take a folder relative to the working
    // directory for the window's, and read or replace a catalogue there.
    if (executable.empty()) {
        throw CatalogueError(
            "cannot find this program's own path (/proc/self/exe), so neither the window's "
            "resource directory nor its catalogue");
    }
    return resource_dir_for_executable(executable) / "PROP_DATA.xlsx";
}

std::string running_program() {
    const std::filesystem::path executable = running_executable();
    return executable.empty() ? std::string("quorrin-catalogue") : executable.string();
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

int report_error(const std::exception& error, std::ostream& err) {
    if (dynamic_cast<const CommandFailed*>(&error) != nullptr) {
        return 1;
    }
    const std::string message = error.what();
    std::size_t from = 0;
    do {
        const std::size_t end = message.find('\n', from);
        err << "quorrin-catalogue: " << message.substr(from, end - from) << '\n';
        from = end == std::string::npos ? end : end + 1;
    } while (from != std::string::npos && from < message.size());
    err.flush();
    return 1;
}

void write_size_warnings(std::ostream& out, const PropTables& tables) {
    std::vector<std::string> names;
    try {
        names = prop_names(tables);
    } catch (const CatalogueError&) {
        names.clear();  // the doubts are told by number alone
    }
    for (const SizeDoubt& doubt : doubtful_sizes(tables)) {
        out << "warning: propeller " << doubt.propeller + 1;
        if (doubt.propeller < names.size()) {
            out << " (" << names[doubt.propeller] << ")";
        }
        out << ": " << doubt.message << '\n';
    }
}

}  // namespace quorrin::cli
