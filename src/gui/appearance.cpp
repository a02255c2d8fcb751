/*
 * Holds the current appearance mode for the whole process and turns it into colours. One colour
 * table per mode feeds both outlets: a palette set on the application, and the frame fills that
 * frame_colour looks up on request. set_appearance_mode stores the mode before it sets the
 * palette, so a widget that repaints because of the palette change already gets the new mode's
 * fill. The mode starts as dark, but no palette is applied until the first call.
 */
#include "gui/appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace quorrin {

namespace {

AppearanceMode current_mode = AppearanceMode::Dark;

// The two tables below fill these fields by position, and nearly all have the same type, so a
// field moved here but not there still compiles and gives wrong colours.
struct Theme {
    QColor window;
    QColor frames[3];  // depth 1, 2, 3 and deeper
    QColor text;
    QColor disabled_text;
    QColor base;  // entry fields
    QColor button;
    QColor button_text;
    QColor highlight;
    QColor highlighted_text;
    QColor border;
};

// Close to a modern dark desktop theme: window #242424, panels #2b2b2b, near-white text,
// blue accents; the light theme mirrors it.
const Theme dark_theme{
    QColor("#242424"), {QColor("#2b2b2b"), QColor("#333333"), QColor("#3a3a3a")},
    QColor("#dce4ee"), QColor("#7f8790"),
    QColor("#343638"), QColor("#1f6aa5"),
    QColor("#dce4ee"), QColor("#1f6aa5"),
    QColor("#ffffff"), QColor("#565b5e"),
};

const Theme light_theme{
    QColor("#ebebeb"), {QColor("#dbdbdb"), QColor("#cfcfcf"), QColor("#c4c4c4")},
    QColor("#1a1a1a"), QColor("#8a8a8a"),
    QColor("#f9f9fa"), QColor("#3b8ed0"),
    QColor("#ffffff"), QColor("#3b8ed0"),
    QColor("#ffffff"), QColor("#979da2"),
};

const Theme& theme(AppearanceMode mode) {
    return mode == AppearanceMode::Dark ? dark_theme : light_theme;
}

QPalette palette_for(const Theme& t) {
    QPalette p;
    p.setColor(QPalette::Window, t.window);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, t.base);
    p.setColor(QPalette::AlternateBase, t.frames[0]);
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::PlaceholderText, t.disabled_text);
    p.setColor(QPalette::Button, t.button);
    p.setColor(QPalette::ButtonText, t.button_text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, t.highlight);
    p.setColor(QPalette::HighlightedText, t.highlighted_text);
    p.setColor(QPalette::ToolTipBase, t.frames[0]);
    p.setColor(QPalette::ToolTipText, t.text);
    p.setColor(QPalette::Link, t.highlight);
    p.setColor(QPalette::Light, t.border.lighter(130));
    p.setColor(QPalette::Midlight, t.border.lighter(115));
    p.setColor(QPalette::Mid, t.border);
    p.setColor(QPalette::Dark, t.border.darker(130));
    p.setColor(QPalette::Shadow, t.window.darker(200));
    // A role set without a group covers the disabled group too, so these overrides must follow the
    // general calls above.
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.disabled_text);
    p.setColor(QPalette::Disabled, QPalette::Text, t.disabled_text);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.disabled_text);
    return p;
}

}  // namespace

void set_appearance_mode(AppearanceMode mode) {
    current_mode = mode;
    // Without a QApplication the mode is only stored, and frame_colour still follows it.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Setting a style repolishes the widgets, so once Fusion is in place a switch changes the
        // palette alone.
        if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
            QApplication::setStyle(QStyleFactory::create("Fusion"));
        }
        app->setPalette(palette_for(theme(mode)));
    }
}

AppearanceMode appearance_mode() {
    return current_mode;
}

QColor frame_colour(int depth) {
    const Theme& t = theme(current_mode);
    if (depth <= 0) {
        return t.window;
    }
    // Depth 1 reads frames[0], 2 reads frames[1], and 3 or more, say 7, stays at frames[2].
    return t.frames[depth > 3 ? 2 : depth - 1];
}

}  // namespace quorrin
