#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace quorrin {

namespace {

// Longest shortest-positional text of a double: DBL_MAX has 309 digits, the smallest
// subnormal 0. plus 323 zeros and one digit; a sign comes on top.
constexpr std::size_t text_capacity = 400;

std::string non_finite_text(double x) {
    if (std::isnan(x)) {
        return "nan";  // whatever the sign bit
    }
    return x < 0 ? "-inf" : "inf";
}

std::string shortest_fixed(double x) {
    char buffer[text_capacity];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + text_capacity, x, std::chars_format::fixed);
    if (ec != std::errc()) {
        // Cannot happen for a finite double with this capacity.
        throw std::system_error(std::make_error_code(ec), "number text");
    }
    return std::string(buffer, end);
}

}  // namespace

double round3(double x) {
    // nearbyint follows the current rounding mode, which the program leaves at its
    // default, to nearest with halves to even.
    return std::nearbyint(x * 1000) / 1000;
}

std::string double_text(double x) {
    if (!std::isfinite(x)) {
        return non_finite_text(x);
    }
    std::string text = shortest_fixed(x);  // negative zero gives "-0"
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string whole_text(double x) {
    if (!std::isfinite(x)) {
        return non_finite_text(x);
    }
    if (x != std::trunc(x)) {
        return double_text(x);  // not a whole number after all: keep every digit it has
    }
    if (x == 0) {
        return "0";  // whole numbers have no negative zero
    }
    // The same shortest digits as double_text, without the point.
    return shortest_fixed(x);
}

std::string rounded_text(double x, int decimals) {
    if (!std::isfinite(x) || std::abs(x) >= 1e15) {
        return double_text(x);
    }
    decimals = decimals < 0 ? 0 : decimals > 6 ? 6 : decimals;
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        return double_text(x);
    }
    std::string text(buffer, end);
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') {
        text.erase(0, 1);  // -0.00 reads as 0.00
    }
    return text;
}

namespace {

// The double nearest to a decimal text that to_chars made.
double read_back(const char* begin, const char* end, double fallback) {
    double value = fallback;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && stop == end ? value : fallback;
}

}  // namespace

double round_to_decimals(double x, int decimals) {
    if (!std::isfinite(x) || x == 0 || std::abs(x) >= 1e15) {
        return x;
    }
    decimals = std::clamp(decimals, 0, 6);
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    return ec == std::errc() ? read_back(buffer, end, x) : x;
}

double round_to_significant(double x, int digits) {
    if (!std::isfinite(x) || x == 0) {
        return x;
    }
    digits = std::clamp(digits, 1, 17);
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, digits - 1);
    return ec == std::errc() ? read_back(buffer, end, x) : x;
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace quorrin
