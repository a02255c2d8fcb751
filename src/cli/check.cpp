// check [BOOK] [--json] [--strict]: the catalogue as the window would read it, every problem
// listed.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/check_output.h"
#include "cli/commands.h"
#include "cli/common.h"
#include "core/catalogue/checks/checks.h"
#include "gui/state/startup_design.h"

namespace quorrin::cli {

// Registers the subcommand and ties its options to a callback. The callback settles which book to
// read, runs check_catalogue once at the start-up design point and prints that one report as JSON
// or text. Only then does it ask the report for the verdict and throw if it did not pass, so a
// failing check still delivers its findings.
void add_check_command(CLI::App& tool) {
    CLI::App* command = tool.add_subcommand(
        "check",
        "Reads a catalogue workbook as the window does and lists every problem: what stops the "
        "window (with its message) and what it would show wrongly. Exits 1 when the window "
        "would refuse the book or a point is corrupt.");
    struct Options {
        std::string book;
        bool json = false;
        bool strict = false;
    };
    // Shared with the callback, which runs while the command line is parsed, after this function
    // has returned; the options below write into the same object.
    auto options = std::make_shared<Options>();
    command->add_option("BOOK", options->book,
                        "the workbook to check (default: the catalogue the window reads)");
    command->add_flag("--json", options->json, "write the report as JSON");
    command->add_flag("--strict", options->strict, "fail on warnings too");
    command->callback([options, command] {
        const std::string book =
            catalogue_or_installed(options->book, command->count("BOOK") > 0).string();
        const CheckReport report = check_catalogue(book, startup_design_point());
        if (options->json) {
            std::cout << check_json(book, report, options->strict);
        } else {
            print_check_text(std::cout, book, report, options->strict);
        }
        // Flushed before the throw, because report_error prints nothing for CommandFailed and this
        // report is the only explanation.
        std::cout.flush();
        if (!report.passed(options->strict)) {
            throw CommandFailed();
        }
    });
}

}  // namespace quorrin::cli
