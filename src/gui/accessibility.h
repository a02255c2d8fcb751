#pragma once

#include <QObject>
#include <optional>

#include "gui/state/plot_description.h"

class QWidget;

namespace quorrin {

// Installs the window's own accessible interfaces (widgets/accessible_text.h): every line
// edit, the result values, the result announcer as a notification, the plots as charts, the
// titled panels as groups named by their titles and the main window as a frame that carries
// its title. Call once the application object exists, before the widgets are first asked
// for theirs; installing again changes nothing.
void install_accessible_interfaces();

// What a plot shows, for its accessible interface: set after each redraw, put into words
// only when a screen reader asks. The chart's description is the short form
// (describe_plot_briefly), heard with the focus; its text, read in a review of the window,
// the whole description (describe_plot). A child of the plot's canvas.
class PlotSpeech : public QObject {
    Q_OBJECT
  public:
    explicit PlotSpeech(QWidget* canvas);

    std::optional<PlotView> view;

    // The PlotSpeech of a canvas, nullptr when it has none.
    static const PlotSpeech* of(const QWidget* canvas);
};

}  // namespace quorrin
