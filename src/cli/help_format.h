#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace quorrin::cli {

// The width that help text is wrapped to, for an 80-column terminal.
inline constexpr std::size_t help_width = 80;

// text with every line longer than width broken at spaces; the continuation lines of a
// line that starts with spaces (an option or a command with its description) start at
// the column where its description starts, those of other lines at the left.
std::string wrap_help(const std::string& text, std::size_t width, std::size_t description_column);

// CLI11's help, wrapped to help_width.
class WrappingFormatter : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
};

}  // namespace quorrin::cli
