#pragma once

// The look the thrust-airspeed plots share: colours kept in both appearance modes, and the
// pens and fonts sized in points at the figures' resolution.

#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <cmath>

#include "core/geometry.h"

namespace quorrin::plot_style {

inline const QColor plot_grey{0x99, 0x99, 0x99};
inline const QColor dark_grey{0x2b, 0x2b, 0x2b};     // figure background
inline const QColor darkest_grey{0x24, 0x24, 0x24};  // plot area background
inline const QColor accent_blue{0x1f, 0x6a, 0xa5};
inline const QColor indian_red{0xCD, 0x5C, 0x5C};
inline const QColor light_salmon{0xFF, 0xA0, 0x7A};

inline const QString thrust_label = QStringLiteral("Thrust (N)");
inline const QString airspeed_label = QStringLiteral("V (m/s)");

// Sizes are given in points; QCustomPlot takes pixels, some of them whole.
inline int whole_pixels(double points) {
    return static_cast<int>(std::lround(points_to_pixels(points)));
}

inline QPen line_pen(const QColor& colour, double width_points) {
    return QPen(colour, points_to_pixels(width_points), Qt::SolidLine, Qt::SquareCap,
                Qt::RoundJoin);
}

// The generic sans-serif family, which fontconfig resolves to the machine's default sans
// typeface.
inline QFont sans_serif_font(double points, bool bold) {
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(whole_pixels(points));
    font.setBold(bold);
    return font;
}

}  // namespace quorrin::plot_style
