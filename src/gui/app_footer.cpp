// The appearance switch and the footer: placed on the window by relative position, over
// the plots' lower edge, in fixed colours that do not follow the appearance mode.
#include <QImageReader>
#include <QLabel>

#include "core/errors.h"
#include "core/geometry.h"
#include "gui/app.h"
#include "gui/resources.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/logo_canvas.h"
#include "gui/widgets/placement.h"
#include "gui/widgets/still_label.h"
#include "gui/widgets/switches.h"

namespace quorrin {

namespace {

constexpr const char* ownership_notice = "\u00a9 2026 The Quorrin developers.";
constexpr const char* web_address = "www.quorrin.example";

QLabel* footer_label(QWidget* parent, const QString& text, const QFont& font) {
    // The labels lie over the plots and are repainted with them: painted from a kept
    // picture, which their opaque background makes the same as painting them anew.
    auto* label = new StillLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet("QLabel { color: #BBBBBB; background-color: #2b2b2b; }");
    label->adjustSize();
    return label;
}

}  // namespace

void App::place_theme_switch() {
    auto* appearance = new themeSwitch(this);
    place(appearance, Placement{.relx = 1.0, .rely = 0.01, .anchor = Anchor::ne});
}

void App::build_footer() {
    const QString logo_path = resource_path("icons/BelmorthLOGOsquareNobackgroundwhite.png");
    QImageReader reader(logo_path);
    image_original = reader.read();
    if (image_original.isNull()) {
        throw ResourceError("cannot read the logo " + logo_path.toStdString() + ": " +
                            reader.errorString().toStdString());
    }
    image_ratio = static_cast<double>(image_original.width()) / image_original.height();

    logo_canvas = new LogoCanvas(this);
    place(logo_canvas, Placement{.relx = 0.46,
                                 .rely = 0.959,
                                 .relwidth = 0.045,
                                 .relheight = 0.045,
                                 .anchor = Anchor::center});
    connect(logo_canvas, &LogoCanvas::configured, this, &App::show_full_image);

    place(footer_label(this, ownership_notice, ui_font("Arial", 12)),
          Placement{.relx = 0.489, .rely = 0.989, .anchor = Anchor::sw});
    place(footer_label(this, web_address, ui_font("Arial", 12)),
          Placement{.relx = 0.995, .rely = 0.999, .anchor = Anchor::se});
    place(footer_label(this, "QUORRIN", ui_font("Eras Bold ITC", 30)),
          Placement{.relx = 0.489, .rely = 0.969, .anchor = Anchor::sw});
}

void App::show_full_image(int canvas_width, int canvas_height) {
    // Always from the original, so repeated resizes never compound resampling losses.
    const LogoFit fit = logo_fit(canvas_width, canvas_height, image_ratio);
    resized_tk = QPixmap::fromImage(image_original.scaled(
        fit.width, fit.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    logo_canvas->show_image(resized_tk, QPoint(fit.centre_x, fit.centre_y));
}

}  // namespace quorrin
