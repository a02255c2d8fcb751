#pragma once

// Quorrin's main window. One keystroke, end to end: a key release in an Entry runs
// App::calculate, which reads the three design texts, has the core pick the selected
// propeller's closest catalogue point, writes the output variables (the output panel
// follows at once) and the operating state, and calls update_plot, which clears and
// redraws both plots. A selector step writes prop_index, shows the name, then runs the
// same calculate.

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/geometry.h"

class QCPAxisRect;

namespace quorrin {

class FigureCanvas;
class GridLayout;
class IntVariable;
class LogoCanvas;
class TextVariable;
class propFrame;
class PlotSpeech;
class ResultAnnouncer;

class App : public QWidget {
    Q_OBJECT
  public:
    // Builds the whole window in a fixed order: the tables before the variables, the
    // variables before the panels, the plots before the first calculation. The event loop
    // is run by the caller once construction has finished.
    App();
    ~App() override;

    void get_PropData();
    void set_window_geometry(int widget_width, int widget_height);
    void createVariables();
    void create_plot_window();
    void calculate();
    void update_plot();
    void show_full_image(int canvas_width, int canvas_height);

    // Design inputs and their panel lists.
    TextVariable* Thrust_design = nullptr;
    TextVariable* Velocity_design = nullptr;
    TextVariable* Density_design = nullptr;
    QStringList label_list;
    QList<TextVariable*> variable_list;
    QStringList unit_list;
    QList<std::function<void()>> command_list;
    QStringList entryType_list;

    // Propeller names and the selected position.
    QStringList prop_list;
    IntVariable* prop_index = nullptr;

    // Outputs and their panel lists.
    TextVariable* closest_EFF = nullptr;
    TextVariable* closest_RPM = nullptr;
    TextVariable* closest_TORQUE = nullptr;
    QStringList outputLabel_list;
    QList<TextVariable*> outputVariable_list;
    QStringList outputUnit_list;

    // The closest point of the last calculation.
    double closest_V = 0.0;
    double closest_T = 0.0;

    // The propeller selector.
    class propFrame* propFrame = nullptr;

    // The two plots. A FigureCanvas is a figure and the canvas that shows it at once, so
    // fig1 and canvas1 are the same widget; ax1 is its one plot area. Likewise for 2.
    FigureCanvas* fig1 = nullptr;
    QCPAxisRect* ax1 = nullptr;
    FigureCanvas* canvas1 = nullptr;
    FigureCanvas* fig2 = nullptr;
    QCPAxisRect* ax2 = nullptr;
    FigureCanvas* canvas2 = nullptr;

    // The footer logo: the decoded image, its aspect ratio, the canvas and the rescaled
    // copy on show.
    QImage image_original;
    double image_ratio = 1.0;
    LogoCanvas* logo_canvas = nullptr;
    QPixmap resized_tk;

  protected:
    // The first move or resize after the window manager has framed the window fits it to
    // the screen once more, frame included.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Requests the design geometry made to fit the screen (fit_window in core/geometry.h).
    void fit_to_screen();
    void refit_once_framed();

    // The construction steps, in order.
    void set_window_icon();
    void lay_grid();
    void place_panels();
    void place_plot_backdrop();
    void place_theme_switch();
    void build_footer();
    void add_close_keys();
    // Tells screen readers the new results when they changed, with the propeller's name
    // after a step, or message in their place when given; or, once, that an input is not a
    // number and the results are for the last complete input.
    void announce_results(const QString& message = {});
    void announce_incomplete_input(qsizetype input);
    // Refusals of keystrokes and steps at the ends of the propeller list, told as hints.
    void connect_announcements();
    // A propeller measured at airspeed 0 only: no closest point to show.
    void show_no_forward_flight();

    // The described, centred geometry, before it is fitted to the screen.
    WindowGeometry design_geometry_;
    bool frame_fitted_ = false;

    GridLayout* grid_ = nullptr;
    // New results, and hints (refusals, the list's ends, inputs that are not numbers): two
    // notifications, since a screen reader that falls behind keeps only the newest message
    // of each and a hint must not give way to the results that follow it.
    ResultAnnouncer* announcer_ = nullptr;
    ResultAnnouncer* hinter_ = nullptr;
    // What each plot shows, for screen readers.
    PlotSpeech* plot_speech1_ = nullptr;
    PlotSpeech* plot_speech2_ = nullptr;
    // The results last announced (or first shown) and their propeller.
    struct AnnouncedResults {
        QStringList values;
        int propeller = 0;
    };
    std::optional<AnnouncedResults> announced_;
    // True once an input that is not a number has been announced, until results follow again.
    bool inputs_incomplete_ = false;
};

}  // namespace quorrin
