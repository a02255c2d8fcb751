// install BOOK: puts a catalogue that passes the check in place of the one the window reads,
// keeping the previous one beside it.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "cli/check_output.h"
#include "cli/commands.h"
#include "cli/common.h"
#include "core/atomic_file.h"
#include "core/catalogue/checks/checks.h"
#include "core/errors.h"

namespace quorrin::cli {

namespace {

// Replaces target with a copy of source through a temporary file beside target, so that a
// reader of target only ever sees the old file or the whole new one.
void copy_atomically(const std::filesystem::path& source, const std::filesystem::path& target) {
    write_file_atomically(target, [&](const std::filesystem::path& temporary) {
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            throw CatalogueError(source.string() + ": cannot open the file for reading");
        }
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        out.flush();
        if (in.bad() || !out) {
            throw CatalogueError(target.string() + ": cannot copy " + source.string() + " there");
        }
    });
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
