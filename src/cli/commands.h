#pragma once

// The commands of quorrin-catalogue. Each adds its subcommand to the tool with its options
// and a callback that parses them, does the work through the core and formats the result.
// A callback that returns has succeeded (exit 0). Every failure is thrown and ends in the
// tool's one error path (report_error, common.h): usage errors as CLI::ParseError (exit 2),
// bad input, unreadable or unwritable files and refused catalogues as the core's or the
// tool's errors (exit 1, one message), a failed check as CommandFailed after its report
// (exit 1).

namespace CLI {
class App;
}

namespace quorrin::cli {

void add_import_command(CLI::App& tool);
// The two kinds of import, subcommands of "import".
void add_import_uiuc_command(CLI::App& import);
void add_import_csv_command(CLI::App& import);
void add_import_apc_command(CLI::App& import);
void add_check_command(CLI::App& tool);
void add_export_command(CLI::App& tool);
void add_install_command(CLI::App& tool);
void add_rank_command(CLI::App& tool);

}  // namespace quorrin::cli
