#pragma once

#include <QByteArray>
#include <QRegion>
#include <initializer_list>
#include <optional>
#include <vector>

namespace quorrin {

// A picture described for repainting only what changes between two pictures of a canvas.
// `fixed` stands for everything that must be the same in both for a repaint part by part:
// the canvas' size and layout, the axis ranges, the curve. Each part (a marker, a reference
// line) has an identity, which holds whatever decides its pixels, and the area of the canvas
// that its pixels lie in. Two parts with the same identity draw the same pixels.
struct PictureParts {
    struct Part {
        QByteArray identity;
        QRegion area;
    };
    QByteArray fixed;
    std::vector<Part> parts;

    // Adds a part whose identity is the given tag and values.
    void add(char tag, std::initializer_list<double> values, const QRegion& area);
};

// The identity of a tag and values: the values' bits, so that equal identities mean equal
// numbers (NaN included) and 0.0 and -0.0 count as different.
QByteArray identity_of(char tag, std::initializer_list<double> values);

// The area in which the picture `next` can differ from `shown`: the areas of the parts that
// are not in both. Nothing when their fixed descriptions differ: then the whole picture may.
std::optional<QRegion> changed_area(const PictureParts& shown, const PictureParts& next);

}  // namespace quorrin
