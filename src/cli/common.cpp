/*
 * Helpers the subcommands share: finding the catalogue and the program's own path, telling whether
 * output goes to a terminal, and turning an exception into a message and exit status. The strict
 * gate for imports, refuse_doubtful_data, gets its lines from data_check_lines and throws a
 * CatalogueError, which report_error can then print as the closing line.
 */
#include "cli/common.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "core/catalogue/checks/data_checks.h"
#include "core/errors.h"
#include "core/number_text.h"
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

// Falls back to the bare name, since this text is only shown to the user; installed_catalogue must
// throw in the same case because its path is used to open files.
std::string running_program() {
    const std::filesystem::path executable = running_executable();
    return executable.empty() ? std::string("quorrin-catalogue") : executable.string();
}

std::filesystem::path catalogue_or_installed(const std::string& book, bool given) {
    if (!given) {
        return installed_catalogue();
    }
    return file_name("BOOK", book,
                     "a catalogue workbook, or leave BOOK out for the installed catalogue");
}

bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool stderr_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int report_error(const std::exception& error, std::ostream& err) {
    // Tested first, because CommandFailed has a what() text of its own that would otherwise be
    // printed after the command's report.
    if (dynamic_cast<const CommandFailed*>(&error) != nullptr) {
        return 1;
    }
    err << "quorrin-catalogue: " << error.what() << '\n';
    const auto* advised = dynamic_cast<const IoErrorWithAdvice*>(&error);
    if (advised != nullptr && !advised->advice().empty()) {
        err << "quorrin-catalogue: " << advised->advice() << '\n';
    }
    err.flush();
    return 1;
}

std::string data_check_lines(const PropTables& tables, bool strict, std::size_t& count) {
    std::vector<std::string> names;
    try {
        names = prop_names(tables);
    } catch (const CatalogueError&) {
        names.clear();  // the warnings are told by number alone
    }
    std::string out;
    const std::vector<DataWarning> warnings = data_warnings(tables, names);
    for (const DataWarning& w : warnings) {
        // w.propeller counts from zero and the message from one, so index 0 is told as "propeller
        // 1".
        out += std::string(strict ? "error: " : "warning: ") + "propeller " +
               std::to_string(w.propeller + 1);
        // When the names could not be read the list is empty, so this test fails for each warning
        // and the bracketed name is left out.
        if (w.propeller < names.size()) {
            out += " (" + names[w.propeller] + ")";
        }
        out += ": " + w.what + '\n';
    }
    count = warnings.size();
    return out;
}

void refuse_doubtful_data(std::ostream& err, const PropTables& tables, bool strict, bool quiet,
                          const std::string& report) {
    if (!strict) {
        return;
    }
    // The checks run here on the tables themselves, so the outcome does not depend on what the
    // report text says.
    std::size_t count = 0;
    const std::string lines = data_check_lines(tables, true, count);
    if (count == 0) {
        return;
    }
    // Quiet holds back the report only; the error lines below are still written, as they explain
    // the refusal.
    if (!quiet) {
        err << report;
    }
    err << lines;
    // The message is true only if the caller gets here before it writes its output file.
    throw CatalogueError(plural(count, "data check warning", "data check warnings") +
                         " (errors under --strict); nothing written");
}

}  // namespace quorrin::cli
