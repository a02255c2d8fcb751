/*
 * Turns the text of command-line options into checked values and checks which options may stand
 * together. The readers take the option's name along with its text, so that the BadInput they
 * throw names the option. Signed and positive decimals go through one common parser and magnitude
 * limit, while whole numbers are parsed separately and exactly. Rules between options are checked
 * on an already parsed command and broken ones raise the parser's own ValidationError, which main
 * turns into exit status 2.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

#include "core/typed_number.h"

namespace quorrin::cli {

BadInput::BadInput(const std::string& option, const std::string& message)
    : InputError(option + ": " + message) {}

std::optional<double> number(const std::string& text) {
    return typed_number(text);
}

namespace {

// The number of an option: refused when it is none or beyond max_typed_magnitude.
double option_number(const std::string& option, const std::string& text, const char* what) {
    const std::optional<double> value = number(text);
    if (!value) {
        throw BadInput(option, "\"" + text + "\" is not " + what);
    }
    // The sign is ignored, and the limit itself is still accepted.
    if (std::abs(*value) > max_typed_magnitude) {
        throw BadInput(option, "\"" + text + "\" is beyond the largest accepted magnitude, 1e15");
    }
    return *value;
}

}  // namespace

// Returns the caller's own string by reference, so the result must not outlive text.
const std::string& file_name(const std::string& option, const std::string& text,
                             const std::string& wanted) {
    if (text.empty()) {
        throw BadInput(option, "an empty file name; give " + wanted);
    }
    return text;
}

double positive(const std::string& option, const std::string& text) {
    const double value = option_number(option, text, "a positive number");
    // Written as a negation so that a NaN would be refused along with zero and negatives.
    if (!(value > 0)) {
        throw BadInput(option, "\"" + text + "\" is not a positive number");
    }
    return value;
}

double finite(const std::string& option, const std::string& text) {
    return option_number(option, text, "a number");
}

std::size_t positive_whole(const std::string& option, const std::string& text, std::size_t most) {
    std::size_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "14x" parses as 14 but stops at the x and is refused.
    // Signs, leading spaces, empty text and values too large for size_t fail in from_chars itself.
    if (error != std::errc() || stop != end || value == 0 || value > most) {
        throw BadInput(option,
                       "\"" + text + "\" is not a whole number from 1" +
                           (most == no_limit ? std::string(" up") : " to " + std::to_string(most)));
    }
    return value;
}

void check_option_rules(const CLI::App& command, const OptionRules& rules) {
    // Looks options up by name, so the rules may name only options that the command has.
    const auto given = [&](const std::string& option) { return command.count(option) > 0; };
    for (const auto& [a, b] : rules.clashes) {
        if (given(a) && given(b)) {
            throw CLI::ValidationError(a + " and " + b + " cannot be combined");
        }
    }
    for (const auto& [option, needed] : rules.needs) {
        if (given(option) && !given(needed)) {
            throw CLI::ValidationError(option + " requires " + needed);
        }
    }
}

// Keeps empty parts: "a,,b" gives "a", "" and "b", and empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        // At the last part at is npos; the count is then huge and substr stops at the end of the
        // text.
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos) {
            return parts;
        }
        from = at + 1;
    }
}

}  // namespace quorrin::cli
