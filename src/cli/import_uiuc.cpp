#include <CLI/CLI.hpp>

#include "cli/commands.h"

namespace quorrin::cli {

// Placeholder until the command is built: refuses to run.
void add_import_uiuc_command(CLI::App& import, int& status) {
    CLI::App* command = import.add_subcommand("uiuc", "(not yet available)");
    command->allow_extras();
    command->callback([&status] { status = 1; });
}

}  // namespace quorrin::cli
