#pragma once

// Option values: every number the tool reads goes through number(), and every value it
// cannot use ends the command as a BadInput, which the tool's one error path reports as
// "quorrin-catalogue: OPTION: message" with exit status 1.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace CLI {
class App;
}

namespace quorrin::cli {

// A value of an option that the command cannot use: bad input.
class BadInput : public InputError {
  public:
    // what() is "OPTION: message".
    BadInput(const std::string& option, const std::string& message);
};

// A number as the tool reads it, the whole text: typed_number (core/typed_number.h).
std::optional<double> number(const std::string& text);

// The value of option as a positive number, any number, or a whole number from 1 up to
// most; BadInput otherwise.
double positive(const std::string& option, const std::string& text);
double finite(const std::string& option, const std::string& text);
inline constexpr std::size_t no_limit = static_cast<std::size_t>(-1);
std::size_t positive_whole(const std::string& option, const std::string& text,
                           std::size_t most = no_limit);

// The value of an option that names a file or folder, as it is: BadInput naming the option
// for the empty text, which names no file ("an empty file name; give " + wanted).
const std::string& file_name(const std::string& option, const std::string& text,
                             const std::string& wanted);

// Usage rules between a command's options, checked once parsing is done and before any
// value is read, clashes first, so that a clash is named as one whatever else is missing
// ("--point and --thrust cannot be combined"), then options that need another ("--thrust
// requires --velocity"). A breach throws CLI::ValidationError: a usage error, exit status 2.
struct OptionRules {
    std::vector<std::pair<std::string, std::string>> clashes;
    std::vector<std::pair<std::string, std::string>> needs;  // {option, the option it needs}
};
void check_option_rules(const CLI::App& command, const OptionRules& rules);

// text cut at each separator ("1,2," gives "1", "2", "").
std::vector<std::string> split(const std::string& text, char separator);

}  // namespace quorrin::cli
