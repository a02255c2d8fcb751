#pragma once

#include <filesystem>
#include <string>

namespace quorrin::cli {

// The catalogue that quorrin beside this program reads: PROP_DATA.xlsx in the resource
// directory found from this executable's resolved path.
std::filesystem::path installed_catalogue();

// The catalogue a command works on: BOOK when given, else the installed one.
std::filesystem::path catalogue_or_installed(const std::string& book);

// Whether standard output / standard error is a terminal (progress, colour and the
// default --top are for terminals only).
bool stdout_is_terminal();
bool stderr_is_terminal();

}  // namespace quorrin::cli
