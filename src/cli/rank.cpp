#include <CLI/CLI.hpp>

#include "cli/commands.h"

namespace quorrin::cli {

// Placeholder until the command is built: refuses to run.
void add_rank_command(CLI::App& tool, int& status) {
    CLI::App* command = tool.add_subcommand("rank", "(not yet available)");
    command->allow_extras();
    command->callback([&status] { status = 1; });
}

}  // namespace quorrin::cli
