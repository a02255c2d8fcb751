// quorrin-catalogue: builds, checks, exports, installs and ranks Quorrin's propeller
// catalogues, on the same core library as the window.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    CLI::App tool{"Builds, checks, exports, installs and ranks Quorrin's propeller catalogues.",
                  "quorrin-catalogue"};
    tool.require_subcommand(1, 1);
    int status = 0;
    quorrin::cli::add_import_command(tool, status);
    quorrin::cli::add_check_command(tool, status);
    quorrin::cli::add_export_command(tool, status);
    quorrin::cli::add_install_command(tool, status);
    quorrin::cli::add_rank_command(tool, status);
    try {
        tool.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help goes to standard output with status 0; a usage error to standard error.
        return tool.exit(error) == 0 ? 0 : 2;
    } catch (const std::exception& error) {
        std::cerr << "quorrin-catalogue: " << error.what() << '\n';
        return 1;
    }
    return status;
}
