#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

namespace quorrin::cli {

BadInput::BadInput(const std::string& option, const std::string& message)
    : InputError(option + ": " + message) {}

std::optional<double> number(const std::string& text) {
    // The form is checked first, so that from_chars sees nothing but the form (it would
    // take an exponent, "inf" and "nan").
    std::size_t k = text.size() > 0 && text[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    std::size_t points = 0;
    for (; k < text.size(); ++k) {
        if (text[k] >= '0' && text[k] <= '9') {
            ++digits;
        } else if (text[k] == '.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || points > 1) {
        return std::nullopt;
    }
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;  // too large for a double
    }
    return value;
}

namespace {

// The largest magnitude an option's number may have. Far beyond any thrust, airspeed,
// density or temperature, and small enough that every result prints in plain digits and
// no product of two of them overflows.
constexpr double max_option_magnitude = 1e15;

// The number of an option: refused when it is none or beyond max_option_magnitude.
double option_number(const std::string& option, const std::string& text, const char* what) {
    const std::optional<double> value = number(text);
    if (!value) {
        throw BadInput(option, "\"" + text + "\" is not " + what);
    }
    if (std::abs(*value) > max_option_magnitude) {
        throw BadInput(option, "\"" + text + "\" is beyond the largest accepted magnitude, 1e15");
    }
    return *value;
}

}  // namespace

double positive(const std::string& option, const std::string& text) {
    const double value = option_number(option, text, "a positive number");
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
    if (error != std::errc() || stop != end || value == 0 || value > most) {
        throw BadInput(option,
                       "\"" + text + "\" is not a whole number from 1" +
                           (most == no_limit ? std::string(" up") : " to " + std::to_string(most)));
    }
    return value;
}

void check_option_rules(const CLI::App& command, const OptionRules& rules) {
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

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos) {
            return parts;
        }
        from = at + 1;
    }
}

}  // namespace quorrin::cli
