// install BOOK: puts a catalogue that passes the check in place of the one the window reads,
// keeping the previous one beside it.
#include <CLI/CLI.hpp>
#include <iostream>
#include <system_error>

#include "cli/check_output.h"
#include "cli/commands.h"
#include "cli/common.h"
#include "core/catalogue/checks/checks.h"
#include "core/errors.h"
#include "core/safe_write.h"

namespace quorrin::cli {

namespace {

// Replaces target with a copy of source through the safe-write primitive, so that a
// reader of target only ever sees the old file or the whole new one.
void copy_atomically(const std::filesystem::path& source, const std::filesystem::path& target) {
    write_file_safely(
        target, [&](OutputFile& file) { file.copy_from(source); },
        OutputRules{.inputs = {source}, .verify = {}});
}

}  // namespace

void add_install_command(CLI::App& tool, int& status) {
    CLI::App* command = tool.add_subcommand(
        "install",
        "Checks BOOK and, when it passes, makes it the catalogue that quorrin beside this "
        "program reads, keeping the previous one as PROP_DATA.xlsx.bak. A book that fails "
        "changes nothing.");
    auto book = std::make_shared<std::string>();
    command->add_option("BOOK", *book, "the catalogue workbook to install")->required();
    command->callback([book, &status] {
        const std::filesystem::path target = installed_catalogue();
        const std::filesystem::path folder = target.parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            std::cerr << "quorrin-catalogue: " << folder.string()
                      << ": no resource directory beside this program; nothing installed\n";
            status = 1;
            return;
        }

        const CheckReport report = check_catalogue(*book);
        print_check_text(std::cerr, *book, report, false);
        if (!report.passed(false)) {
            std::cerr << "quorrin-catalogue: " << *book << " is not installed; " << target.string()
                      << " is unchanged\n";
            status = 1;
            return;
        }

        std::filesystem::path backup = target;
        backup += ".bak";
        const bool had_previous = std::filesystem::exists(target, ec);
        if (had_previous) {
            copy_atomically(target, backup);
        }
        copy_atomically(*book, target);
        std::cerr << "quorrin-catalogue: installed " << *book << " as " << target.string();
        if (had_previous) {
            std::cerr << "; the previous catalogue is kept as " << backup.string();
        }
        std::cerr << '\n';
        status = 0;
    });
}

}  // namespace quorrin::cli
