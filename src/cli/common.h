#pragma once

#include <exception>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

#include "core/errors.h"

#include "core/catalogue/prop_tables.h"

namespace quorrin::cli {

// The catalogue that quorrin beside this program reads: PROP_DATA.xlsx in the resource
// directory found from this executable's resolved path.
std::filesystem::path installed_catalogue();

// The shipped catalogue, kept read-only beside the installed one, that install --shipped
// puts back.
inline constexpr const char* shipped_catalogue_name = "PROP_DATA.shipped.xlsx";

// This program's own resolved path, for commands shown to the user to run again.
std::string running_program();

// The catalogue a command works on: BOOK when given, else the installed one. BOOK given
// as the empty text names no file: BadInput ("BOOK: an empty file name; ..."), never the
// installed catalogue in its place.
std::filesystem::path catalogue_or_installed(const std::string& book, bool given);

// Whether standard output / standard error is a terminal (progress, colour and the
// default --top are for terminals only).
bool stdout_is_terminal();
bool stderr_is_terminal();

// How a command ends when it has written its own report of a failure (a check that fails):
// exit status 1 and nothing more said.
class CommandFailed : public std::exception {
  public:
    const char* what() const noexcept override { return "the command failed"; }
};

// A file or folder that cannot be written, with a line of advice on what to do about it.
class IoErrorWithAdvice : public IoError {
  public:
    IoErrorWithAdvice(const std::string& message, std::string advice)
        : IoError(message), advice_(std::move(advice)) {}
    const std::string& advice() const noexcept { return advice_; }

  private:
    std::string advice_;
};

// The tool's one path from an error to what it says and its exit status: a command that
// failed after its own report gives 1 and says nothing; every other error (bad input, a file
// that cannot be read or written, a refused catalogue) gives 1 and the line
// "quorrin-catalogue: MESSAGE" on err, then "quorrin-catalogue: ADVICE" where the error has
// advice. Usage errors are the parser's and give 2 (main).
int report_error(const std::exception& error, std::ostream& err);

// For an import's report: the data checks of the catalogue made (core/catalogue/checks/
// data_checks.h), a line "warning: propeller N (NAME): ..." each ("error: " with strict).
std::string data_check_lines(const PropTables& tables, bool strict, std::size_t& count);

// With --strict the data checks' warnings are errors: where the tables have any, writes the
// import's report (unless quiet) and the error lines to err and throws CatalogueError, so
// that nothing is written. Without strict it does nothing.
void refuse_doubtful_data(std::ostream& err, const PropTables& tables, bool strict, bool quiet,
                          const std::string& report);

}  // namespace quorrin::cli
