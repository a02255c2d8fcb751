#include "gui/widgets/switches.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "gui/appearance.h"
#include "gui/widgets/fonts.h"

namespace quorrin {

namespace {
constexpr int knob_inset = 2;   // gap between the track's edge and the knob
constexpr int side_margin = 3;  // room around the track inside the widget
}  // namespace

themeSwitch::themeSwitch(QWidget* master, int width, int height, double corner_radius,
                         int switch_width, int switch_height, const QString& font, int fontsize)
    : QAbstractButton(master),
      width(width),
      height(height),
      corner_radius(corner_radius),
      switch_width(switch_width),
      switch_height(switch_height),
      font(font),
      fontsize(fontsize) {
    setCheckable(true);
    setText(QString());
    setFont(ui_font(font, fontsize));
    // Clicks must not take the keyboard focus away from the propeller selector.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName("Light appearance");
    setAccessibleDescription("Switches the window between dark and light appearance");
    setToolTip("Switches the window between dark and light appearance. Space flips it.");
    resize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] { toggleTheme(); });
    set_appearance_mode(AppearanceMode::Dark);
    isLight = false;
}

void themeSwitch::toggleTheme() {
    if (isLight) {
        set_appearance_mode(AppearanceMode::Dark);
        isLight = false;
    } else {
        set_appearance_mode(AppearanceMode::Light);
        isLight = true;
    }
}

QSize themeSwitch::sizeHint() const {
    return {std::max(width, switch_width + 2 * side_margin),
            std::max(height, switch_height + 2 * side_margin)};
}

void themeSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const QRectF track((area.width() - switch_width) / 2.0, (area.height() - switch_height) / 2.0,
                       switch_width, switch_height);
    const QPalette& pal = palette();
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
    painter.drawRoundedRect(track, corner_radius, corner_radius);

    const double knob = switch_height - 2.0 * knob_inset;
    const double knob_x =
        isChecked() ? track.right() - knob_inset - knob : track.left() + knob_inset;
    painter.setBrush(pal.color(QPalette::ButtonText));
    painter.drawEllipse(QRectF(knob_x, track.top() + knob_inset, knob, knob));

    if (hasFocus()) {
        // A ring in the text colour, two pixels wide in the margin round the track: it stands
        // out against the window in the dark and in the light appearance alike.
        constexpr double ring = 2.0;
        const double gap = side_margin - ring / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(pal.color(QPalette::WindowText), ring));
        painter.drawRoundedRect(track.adjusted(-gap, -gap, gap, gap), corner_radius + gap,
                                corner_radius + gap);
    }
}

}  // namespace quorrin
