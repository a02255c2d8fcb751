#include "gui/widgets/regex_list.h"

#include <stdexcept>

namespace quorrin {

namespace {

QRegularExpression compile(const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace

const QRegularExpression positive_decimal_regex = compile(R"(^\d*\.?\d*$)");
const QRegularExpression negative_decimal_regex = compile(R"(^-\d*\.?\d*$)");
const QRegularExpression decimal_regex = compile(R"(^-?\d*\.?\d*$)");
const QRegularExpression whole_number_regex = compile(R"(^\d*$)");
const QRegularExpression natural_number_regex = compile(R"(^([1-9]\d*|[1-9]?)$)");
const QRegularExpression negative_integer_regex = compile(R"(^-([1-9]\d*|[1-9]?)$)");
const QRegularExpression integer_regex = compile(R"(^-?([1-9]\d*|[1-9]?)$)");

const QRegularExpression& pattern_for(const QString& entryType) {
    if (entryType == QLatin1String("positive_decimal")) {
        return positive_decimal_regex;
    }
    if (entryType == QLatin1String("negative_decimal")) {
        return negative_decimal_regex;
    }
    if (entryType == QLatin1String("decimal")) {
        return decimal_regex;
    }
    if (entryType == QLatin1String("whole")) {
        return whole_number_regex;
    }
    if (entryType == QLatin1String("natural")) {
        return natural_number_regex;
    }
    if (entryType == QLatin1String("negative_integer")) {
        return negative_integer_regex;
    }
    if (entryType == QLatin1String("integer")) {
        return integer_regex;
    }
    throw std::invalid_argument("unknown entry kind: \"" + entryType.toStdString() + "\"");
}

bool matches_whole(const QRegularExpression& pattern, const QString& text) {
    // The patterns carry their own anchors; a match from offset 0 is all that is needed.
    return pattern.match(text).hasMatch();
}

}  // namespace quorrin
