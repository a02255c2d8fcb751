#pragma once

// The commands of quorrin-catalogue. Each adds its subcommand to the tool with its options
// and a callback that does the work through the core and sets the exit status: 0 success,
// 1 bad input or a failed check. Usage errors throw CLI::ParseError (exit 2); the core's
// errors propagate and are reported by main (exit 1).

namespace CLI {
class App;
}

namespace quorrin::cli {

void add_import_command(CLI::App& tool, int& status);
// The two kinds of import, subcommands of "import".
void add_import_uiuc_command(CLI::App& import, int& status);
void add_import_csv_command(CLI::App& import, int& status);
void add_import_apc_command(CLI::App& import, int& status);
void add_check_command(CLI::App& tool, int& status);
void add_export_command(CLI::App& tool, int& status);
void add_install_command(CLI::App& tool, int& status);
void add_rank_command(CLI::App& tool, int& status);

}  // namespace quorrin::cli
