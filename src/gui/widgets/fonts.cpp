/*
 * Builds a font from an ordered family list, so Qt moves on to the next name where one is missing.
 */
#include "gui/widgets/fonts.h"

#include <QStringList>

namespace quorrin {

QFont ui_font(const QString& family, int size) {
    QFont font;
    QStringList families{family};
    if (family == QLatin1String("Arial Black")) {
        font.setWeight(QFont::Black);
        families << QStringLiteral("Liberation Sans");
    } else if (family == QLatin1String("Eras Bold ITC")) {
        font.setWeight(QFont::Bold);
        families << QStringLiteral("Liberation Sans");
    } else if (family == QLatin1String("Arial")) {
        families << QStringLiteral("Liberation Sans");
    }
    families << QStringLiteral("DejaVu Sans");
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    // QFont wants a pixel size above zero, so a size of 0 or less becomes 1.
    font.setPixelSize(size > 0 ? size : 1);
    return font;
}

}  // namespace quorrin
