/*
 * Finds what to repaint between two pictures by comparing their parts' identities as raw bytes.
 * PictureParts::add builds an identity with identity_of, and changed_area unites the areas of
 * parts found in only one picture.
 */
#include "plots/picture_parts.h"

#include <algorithm>

namespace quorrin {

QByteArray identity_of(char tag, std::initializer_list<double> values) {
    QByteArray identity;
    identity.reserve(1 + static_cast<qsizetype>(values.size() * sizeof(double)));
    identity.append(tag);
    for (double v : values) {
        identity.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    return identity;
}

void PictureParts::add(char tag, std::initializer_list<double> values, const QRegion& area) {
    parts.push_back({identity_of(tag, values), area});
}

namespace {

bool has_part(const PictureParts& picture, const QByteArray& identity) {
    return std::any_of(picture.parts.begin(), picture.parts.end(),
                       [&](const PictureParts::Part& p) { return p.identity == identity; });
}

}  // namespace

std::optional<QRegion> changed_area(const PictureParts& shown, const PictureParts& next) {
    if (shown.fixed != next.fixed) {
        return std::nullopt;
    }
    QRegion changed;
    // Both directions are needed: a marker that moved has a new identity, so its old area is added
    // here to be erased and its new one below to be drawn. Equal pictures give an empty region,
    // not nullopt.
    for (const PictureParts::Part& part : shown.parts) {
        if (!has_part(next, part.identity)) {
            changed += part.area;
        }
    }
    for (const PictureParts::Part& part : next.parts) {
        if (!has_part(shown, part.identity)) {
            changed += part.area;
        }
    }
    return changed;
}

}  // namespace quorrin
