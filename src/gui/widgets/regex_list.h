#pragma once

#include <QRegularExpression>
#include <QString>

namespace quorrin {

// The patterns of the seven entry kinds. Each is matched against the whole would-be text of
// an entry: "^" anchors it at the first character, "$" at the end or just before one final
// line feed. They are compiled with Unicode properties, so "\d" is any Unicode decimal digit
// while "[1-9]" stays the nine ASCII characters.
//
// The patterns admit the partial texts that arise while a number is typed or deleted one
// character at a time (a lone point, a lone minus sign, "12.").
extern const QRegularExpression positive_decimal_regex;  // ^\d*\.?\d*$
extern const QRegularExpression negative_decimal_regex;  // ^-\d*\.?\d*$
extern const QRegularExpression decimal_regex;           // ^-?\d*\.?\d*$
extern const QRegularExpression whole_number_regex;      // ^\d*$
extern const QRegularExpression natural_number_regex;    // ^([1-9]\d*|[1-9]?)$
extern const QRegularExpression negative_integer_regex;  // ^-([1-9]\d*|[1-9]?)$
extern const QRegularExpression integer_regex;           // ^-?([1-9]\d*|[1-9]?)$

// The pattern of an entry kind: "positive_decimal", "negative_decimal", "decimal", "whole",
// "natural", "negative_integer" or "integer". Throws std::invalid_argument for any other name.
const QRegularExpression& pattern_for(const QString& entryType);

// What an entry kind takes, in words for speech, to follow the field's name: "takes digits
// and one decimal point" for "positive_decimal". Throws std::invalid_argument for an unknown
// kind.
QString entry_kind_takes(const QString& entryType);

// True when the whole text matches the pattern (see above for the anchoring).
bool matches_whole(const QRegularExpression& pattern, const QString& text);

}  // namespace quorrin
