/*
 * Decides whether an entry's text fits its kind. pattern_for turns a kind's name into one of seven
 * shared pattern objects, and matches_whole looks at the address of that object to choose between
 * the number grammar and a regular expression match. Callers must therefore hand on the reference
 * itself: a copy would be matched by its expression alone. entry_kind_takes words the same seven
 * kinds for speech.
 */
#include "gui/widgets/regex_list.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "core/design_number.h"

namespace quorrin {

namespace {

QRegularExpression compile(const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace

// These globals are built at run time, in no fixed order relative to globals of other source
// files, whose initialisers must not rely on them.
const QRegularExpression positive_decimal_regex = compile(R"(^\d*\.?\d*$)");
const QRegularExpression negative_decimal_regex = compile(R"(^-\d*\.?\d*$)");
const QRegularExpression decimal_regex = compile(R"(^-?\d*\.?\d*$)");
const QRegularExpression whole_number_regex = compile(R"(^\d*$)");
// The second alternative can match nothing, so the field may be emptied: "" and "10" match, "0"
// and "05" do not.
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
    // Names are compared exactly, case included, so "Whole" ends here too.
    throw std::invalid_argument("unknown entry kind: \"" + entryType.toStdString() + "\"");
}

QString entry_kind_takes(const QString& entryType) {
    pattern_for(entryType);  // refuses an unknown kind
    static const struct {
        const char* kind;
        const char* takes;
    } words[] = {
        {"positive_decimal", "takes digits and one decimal point"},
        {"negative_decimal", "takes a minus sign first, then digits and one decimal point"},
        {"decimal", "takes digits and one decimal point, with a minus sign first or without"},
        {"whole", "takes digits only"},
        {"natural", "takes whole numbers from 1 up"},
        {"negative_integer", "takes a minus sign first, then a whole number from 1 up"},
        {"integer", "takes whole numbers from 1 up, with a minus sign first or without"},
    };
    for (const auto& w : words) {
        if (entryType == QLatin1String(w.kind)) {
            return QString::fromLatin1(w.takes);
        }
    }
    // Reached only when pattern_for knows a kind that the table above lacks; a new kind needs an
    // entry in both.
    return QString();
}

bool matches_whole(const QRegularExpression& pattern, const QString& text) {
    // The decimal kinds and "whole" are the program's one number grammar
    // (core/design_number.h), which their patterns spell: its form, after a minus sign where
    // the kind takes or needs one, without a point for "whole". The integer kinds, whose
    // first digit is an ASCII one, are matched by their patterns, which carry their own
    // anchors.
    QStringView rest(text);
    // Identity is compared, not the pattern's text.
    const bool signed_kind = &pattern == &decimal_regex || &pattern == &negative_decimal_regex;
    if (signed_kind && rest.startsWith(u'-')) {
        // "-1.5" goes on as "1.5", since the sign is dealt with here and not passed to the
        // grammar.
        rest = rest.sliced(1);
    } else if (&pattern == &negative_decimal_regex) {
        // The minus sign is compulsory for this kind, so "1.5" and the empty text are refused.
        return false;
    }
    if (signed_kind || &pattern == &positive_decimal_regex || &pattern == &whole_number_regex) {
        const std::optional<std::string> form =
            design_number_form(std::u16string_view(reinterpret_cast<const char16_t*>(rest.utf16()),
                                                   static_cast<std::size_t>(rest.size())));
        // No form means that the grammar refused the text; for whole numbers the point is looked
        // for in the returned form.
        return form && (&pattern != &whole_number_regex || form->find('.') == std::string::npos);
    }
    return pattern.match(text).hasMatch();
}

}  // namespace quorrin
