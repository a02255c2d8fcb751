#include "core/typed_number.h"

#include <QString>
#include <cmath>

#include "core/design_number.h"

namespace quorrin {

std::optional<double> typed_number(std::string_view text) {
    // A leading minus sign, then the window's own number. Bytes that are not UTF-8 become
    // U+FFFD, which is no digit.
    const bool negative = !text.empty() && text[0] == '-';
    const QString rest = QString::fromUtf8(
        text.data() + (negative ? 1 : 0), static_cast<qsizetype>(text.size() - (negative ? 1 : 0)));
    // A line feed is no part of a number given this way, though the window lets one end a
    // field.
    if (rest.endsWith(u'\n')) {
        return std::nullopt;
    }
    const std::optional<double> value = design_number(std::u16string_view(
        reinterpret_cast<const char16_t*>(rest.utf16()), static_cast<std::size_t>(rest.size())));
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;  // not a number, or too large for a double
    }
    return negative ? -*value : *value;
}

}  // namespace quorrin
