// quorrin-catalogue: builds, checks, exports, installs and ranks Quorrin's propeller
// catalogues, on the same core library as the window.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/help_format.h"
#include "core/input_file.h"

namespace {

// Positionals are shown by their own name (BOOK, FILE ...), without a type after it.
void name_positionals(CLI::App& app) {
    for (CLI::Option* option : app.get_options()) {
        if (option->get_positional() && option->get_lnames().empty() &&
            option->get_snames().empty()) {
            option->type_name("");
        }
    }
    for (CLI::App* sub : app.get_subcommands({})) {
        name_positionals(*sub);
    }
}

// The command named first, when it is none of the tool's: a usage error naming it, where
// the parser would only say that a command is required.
void refuse_unknown_command(const CLI::App& tool, int argc, char** argv) {
    if (argc < 2) {
        return;
    }
    const std::string first = argv[1];
    if (first.empty() || first[0] == '-') {
        return;
    }
    for (const CLI::App* sub : tool.get_subcommands({})) {
        if (sub->check_name(first)) {
            return;
        }
    }
    throw CLI::ValidationError("unknown command '" + first +
                               "' (commands: import, check, export, install, rank)");
}

// Whether everything printed on standard output reached it; says so on standard error when
// not (a full disk, a closed file), since a report lost without a word reads as success.
bool standard_output_written() {
    errno = 0;
    std::cout.flush();
    if (std::cout) {
        return true;
    }
    const int error = errno;
    std::cerr << "quorrin-catalogue: cannot write to standard output"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string())
              << "; the output is incomplete\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App tool{"Builds, checks, exports, installs and ranks Quorrin's propeller catalogues.",
                  "quorrin-catalogue"};
    tool.formatter(std::make_shared<quorrin::cli::WrappingFormatter>());
    tool.require_subcommand(1, 1);
    quorrin::cli::add_import_command(tool);
    quorrin::cli::add_check_command(tool);
    quorrin::cli::add_export_command(tool);
    quorrin::cli::add_install_command(tool);
    quorrin::cli::add_rank_command(tool);
    name_positionals(tool);
    // Every file a command reads is an input that none of its outputs may replace.
    const quorrin::InputRecord inputs;
    try {
        refuse_unknown_command(tool, argc, argv);
        tool.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help goes to standard output with status 0; a usage error to standard error.
        const int exit = tool.exit(error) == 0 ? 0 : 2;
        return exit == 0 && !standard_output_written() ? 1 : exit;
    } catch (const std::exception& error) {
        return quorrin::cli::report_error(error, std::cerr);
    }
    return standard_output_written() ? 0 : 1;
}
