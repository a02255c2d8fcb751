#pragma once

#include <QFont>
#include <QString>

namespace quorrin {

// The font of a widget's text: the named family at a size in layout units (device-independent
// pixels). Where the machine lacks the family, a close stand-in takes its place: Liberation
// Sans (metric-compatible with Arial) for "Arial", its heaviest weight for "Arial Black", a
// bold sans for "Eras Bold ITC". DejaVu Sans comes last in every family list, so symbols such
// as the stepping buttons' triangles (U+2BC5, U+2BC6) always have a glyph.
QFont ui_font(const QString& family, int size);

}  // namespace quorrin
