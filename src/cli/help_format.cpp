#include "cli/help_format.h"

#include <sstream>

namespace quorrin::cli {

namespace {

// One line broken into lines of at most width characters where it has spaces to break at
// (a word longer than a line stays whole).
void wrap_line(const std::string& line, std::size_t width, std::size_t description_column,
               std::string& out) {
    const bool indented = line.rfind("  ", 0) == 0 && line.size() > description_column;
    const std::size_t indent = indented ? description_column : 0;
    std::string rest = line;
    bool first = true;
    while (rest.size() > width) {
        std::size_t at = rest.rfind(' ', width);
        // Never break inside the leading indent or the name column.
        const std::size_t earliest = first ? (indented ? description_column : 1) : indent + 1;
        if (at == std::string::npos || at < earliest) {
            at = rest.find(' ', width);
            if (at == std::string::npos) {
                break;
            }
        }
        out += rest.substr(0, at);
        out += '\n';
        const std::size_t next = rest.find_first_not_of(' ', at);
        rest = std::string(indent, ' ') + (next == std::string::npos ? "" : rest.substr(next));
        first = false;
    }
    out += rest;
}

}  // namespace

std::string wrap_help(const std::string& text, std::size_t width, std::size_t description_column) {
    std::string out;
    std::istringstream lines(text);
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        if (any) {
            out += '\n';
        }
        any = true;
        wrap_line(line, width, description_column, out);
    }
    if (!text.empty() && text.back() == '\n') {
        out += '\n';
    }
    return out;
}

std::string WrappingFormatter::make_help(const CLI::App* app, std::string name,
                                         CLI::AppFormatMode mode) const {
    return wrap_help(CLI::Formatter::make_help(app, std::move(name), mode), help_width,
                     get_column_width());
}

}  // namespace quorrin::cli
