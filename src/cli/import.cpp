/*
 * Adds the import command and hangs its three source formats under it, exactly one of which must
 * be named.
 */
#include <CLI/CLI.hpp>

#include "cli/commands.h"

namespace quorrin::cli {

void add_import_command(CLI::App& tool) {
    CLI::App* import = tool.add_subcommand(
        "import", "Builds a catalogue workbook from propeller performance data.");
    import->require_subcommand(1, 1);
    add_import_uiuc_command(*import);
    add_import_csv_command(*import);
    add_import_apc_command(*import);
}

}  // namespace quorrin::cli
