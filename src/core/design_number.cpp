#include "core/design_number.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <locale.h>
#include <QChar>

#include "core/errors.h"

namespace quorrin {

namespace {

// The "C" locale, made once: the program's own locale follows the user's environment
// (Qt sets it from LC_ALL/LANG), and a comma-decimal locale must not change how a
// design input reads.
locale_t c_numeric_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        throw std::runtime_error("the C locale is not available");
    }
    return locale;
}

[[noreturn]] void not_a_number() {
    throw ValueError("the design input is not a number");
}

}  // namespace

std::optional<std::string> design_number_form(std::u16string_view text) {
    // One final line feed is let through by the input fields and means nothing.
    if (!text.empty() && text.back() == u'\n') {
        text.remove_suffix(1);
    }

    // Rewrite the text as ASCII digits and at most one point, mapping decimal digits of
    // any script by their digit value; anything else makes it not of the form.
    std::string ascii;
    ascii.reserve(text.size());
    bool seen_point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1])) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c == U'.') {
            if (seen_point) {
                return std::nullopt;
            }
            seen_point = true;
            ascii.push_back('.');
            continue;
        }
        // Only category Nd: superscripts, circled digits and the like carry a digit value
        // too but are not decimal digits. A lone surrogate is category Cs and fails here.
        if (QChar::category(c) != QChar::Number_DecimalDigit) {
            return std::nullopt;
        }
        const int value = QChar::digitValue(c);
        if (value < 0 || value > 9) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>('0' + value));
    }
    return ascii;
}

std::optional<double> design_number(std::u16string_view text) {
    const std::optional<std::string> ascii = design_number_form(text);
    if (!ascii || ascii->find_first_of("0123456789") == std::string::npos) {
        return std::nullopt;
    }
    // What is left is plain decimal text, so none of strtod's other forms (signs, blanks,
    // exponents, hexadecimal, inf, nan) can occur. glibc rounds correctly however many
    // digits there are; overflow gives infinity and underflow 0 or the subnormal (with
    // ERANGE, which is no error here).
    const char* begin = ascii->c_str();
    char* end = nullptr;
    const int saved_errno = errno;
    const double value = strtod_l(begin, &end, c_numeric_locale());
    errno = saved_errno;
    if (end != begin + ascii->size()) {
        return std::nullopt;
    }
    return value;
}

double read_design_number(std::u16string_view text) {
    const std::optional<double> value = design_number(text);
    if (!value) {
        not_a_number();
    }
    return *value;
}

}  // namespace quorrin
