#include "gui/app.h"

#include <QImageReader>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <iostream>
#include <limits>
#include <string_view>

#include "core/catalogue/prop_tables.h"
#include "core/design_number.h"
#include "core/errors.h"
#include "core/geometry.h"
#include "gui/accessibility.h"
#include "gui/appearance.h"
#include "gui/process_state.h"
#include "gui/quorrin_frames/frames.h"
#include "gui/resources.h"
#include "gui/result_announcer.h"
#include "gui/state/operating_state.h"
#include "gui/state/startup_design.h"
#include "gui/widgets/accessible_events.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/grid_layout.h"
#include "gui/widgets/quiet_line_edit.h"
#include "gui/widgets/rounded_frame.h"
#include "gui/widgets/spoken_units.h"
#include "gui/widgets/variables.h"
#include "plots/figure_canvas.h"

namespace quorrin {

namespace {

std::u16string_view as_utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

App::App() : QWidget(nullptr) {
    // Before any widget exists, so that every one is given the interface meant for it.
    install_accessible_interfaces();
    install_accessible_event_gate();
    get_PropData();
    setWindowTitle("Quorrin");
    set_window_geometry(1550, 920);
    set_appearance_mode(AppearanceMode::Dark);
    set_window_icon();
    createVariables();
    lay_grid();
    place_panels();
    place_plot_backdrop();
    create_plot_window();
    calculate();
    place_theme_switch();
    build_footer();
    add_close_keys();
}

App::~App() = default;

void App::get_PropData() {
    const std::string workbook = (CURRENT_DIR / "PROP_DATA.xlsx").string();
    PROP_TABLES = read_prop_tables(workbook, [] { std::cout << "done" << std::endl; });
}

void App::set_window_geometry(int widget_width, int widget_height) {
    // The screen's size and the window's geometry are both in device-independent pixels,
    // which Qt scales to the display itself; the design size needs no scaling of ours.
    const QScreen* screen = this->screen();
    const QSize screen_size = screen ? screen->size() : QSize(widget_width, widget_height);
    design_geometry_ =
        window_geometry(screen_size.width(), screen_size.height(), widget_width, widget_height);
    fit_to_screen();
}

void App::fit_to_screen() {
    // The centred design geometry, made to fit the screen's free area with the window
    // manager's frame round it. The frame is known only once the window is shown: until then
    // it counts as none, and the first move or resize after it is known fits once more.
    const QScreen* screen = this->screen();
    const QRect free = screen ? screen->availableGeometry()
                              : QRect(design_geometry_.x, design_geometry_.y,
                                      design_geometry_.width, design_geometry_.height);
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    frame_fitted_ = !margins.isNull();
    const WindowGeometry g =
        fit_window(design_geometry_, {free.x(), free.y(), free.width(), free.height()},
                   {margins.left(), margins.top(), margins.right(), margins.bottom()});
    setMinimumSize(g.min_width, g.min_height);
    if (size() != QSize(g.width, g.height)) {
        resize(g.width, g.height);
    }
    if (pos() != QPoint(g.x, g.y)) {
        move(g.x, g.y);
    }
}

void App::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    refit_once_framed();
}

void App::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refit_once_framed();
}

void App::refit_once_framed() {
    if (frame_fitted_ || !isVisible() || windowHandle() == nullptr ||
        windowHandle()->frameMargins().isNull()) {
        return;
    }
    fit_to_screen();
}

void App::set_window_icon() {
    const QString path = resource_path("icons/BelmorthLOGODarksquare.ico");
    QImageReader reader(path);
    QIcon icon;
    // An icon file holds several sizes; take them all so the platform can choose.
    do {
        const QImage image = reader.read();
        if (image.isNull()) {
            break;
        }
        icon.addPixmap(QPixmap::fromImage(image));
    } while (reader.jumpToNextImage());
    if (icon.isNull()) {
        throw ResourceError("cannot read the window icon " + path.toStdString() + ": " +
                            reader.errorString().toStdString());
    }
    setWindowIcon(icon);
}

void App::createVariables() {
    const auto text = [](std::u16string_view initial) {
        return QString::fromUtf16(initial.data(), static_cast<qsizetype>(initial.size()));
    };
    Thrust_design = new TextVariable(text(startup_design.thrust), this);
    Velocity_design = new TextVariable(text(startup_design.velocity), this);
    Density_design = new TextVariable(text(startup_design.density), this);

    variable_list = {Thrust_design, Velocity_design, Density_design};
    unit_list = {"N", "m/s", "kg/m^3"};
    label_list = {"Thrust", "Velocity", "Density"};
    const std::function<void()> recompute = [this] { calculate(); };
    command_list = {recompute, recompute, recompute};
    entryType_list = {"positive_decimal", "positive_decimal", "positive_decimal"};

    prop_list.clear();
    for (const std::string& name : prop_names(PROP_TABLES)) {
        prop_list.append(QString::fromStdString(name));
    }
    prop_index = new IntVariable(0, this);

    closest_EFF = new TextVariable("", this);
    closest_RPM = new TextVariable("", this);
    closest_TORQUE = new TextVariable("", this);
    outputLabel_list = {"Efficiency", "RPM", "Torque"};
    outputUnit_list = {"%", "", "N-m"};
    outputVariable_list = {closest_EFF, closest_RPM, closest_TORQUE};
}

void App::lay_grid() {
    grid_ = new GridLayout(this, 3, 8);
}

void App::place_panels() {
    auto* inputs = new titled_input_list(this, label_list, variable_list, command_list,
                                         entryType_list, unit_list, QString("Cruise Conditions"));
    grid_->addWidget(inputs, GridCell{.row = 0,
                                      .column = 0,
                                      .columnspan = 3,
                                      .sticky = sticky::nsew,
                                      .padx = {50, 50},
                                      .pady = {30, 30}});

    propFrame = new class propFrame(this, prop_list, prop_index, [this] { calculate(); });
    grid_->addWidget(propFrame, GridCell{.row = 0,
                                         .column = 3,
                                         .columnspan = 2,
                                         .sticky = sticky::nsew,
                                         .padx = {0, 0},
                                         .pady = {30, 30}});
    propFrame->spinBox->EntryField->setFocus();

    auto* outputs = new titled_label_table(this, outputLabel_list, outputVariable_list,
                                           outputUnit_list, QString("Closest operating point"));
    grid_->addWidget(outputs, GridCell{.row = 0,
                                       .column = 5,
                                       .columnspan = 3,
                                       .sticky = sticky::nsew,
                                       .padx = {50, 50},
                                       .pady = {30, 30}});
    announcer_ = new ResultAnnouncer(this);
    hinter_ = new ResultAnnouncer(this);
    connect_announcements();
}

void App::add_close_keys() {
    // The desktop's usual keys for quitting and for closing a window; with the one window
    // closed the event loop ends and the program exits normally.
    for (const char* keys : {"Ctrl+Q", "Ctrl+W"}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

void App::place_plot_backdrop() {
    auto* backdrop = new RoundedFrame(this, 5);
    grid_->addWidget(backdrop, GridCell{.row = 1,
                                        .column = 0,
                                        .rowspan = 2,
                                        .columnspan = 8,
                                        .sticky = sticky::nsew,
                                        .ipady = 10});
}

void App::calculate() {
    // A design input that is not a number (yet) stops the calculation; screen readers are
    // told once that the results shown no longer follow the inputs.
    const auto read = [this](TextVariable* input, qsizetype i) {
        try {
            return read_design_number(as_utf16(input->get()));
        } catch (const ValueError&) {
            announce_incomplete_input(i);
            throw;
        }
    };
    try {
        const auto p = static_cast<std::size_t>(prop_index->get());
        OPERATING_STATE.T_design = read(Thrust_design, 0);
        OPERATING_STATE.V_design = read(Velocity_design, 1);
        const double rho = read(Density_design, 2);
        const Block block = select_block(PROP_TABLES, p);
        if (block.last <= block.first) {
            show_no_forward_flight();
            return;
        }
        const ClosestPoint closest = closest_operating_point(PROP_TABLES, p, rho, OPERATING_STATE);
        closest_V = closest.closest_V;
        closest_T = closest.closest_T;
        closest_EFF->set(QString::fromStdString(closest.efficiency_text));
        closest_RPM->set(QString::fromStdString(closest.rpm_text));
        closest_TORQUE->set(QString::fromStdString(closest.torque_text));
        update_plot();
        announce_results();
    } catch (const ValueError&) {
        // An input that is not a number, a block without a usable row or a plot limit that
        // is not finite: the screen keeps what it shows, with no message.
    }
}

void App::show_no_forward_flight() {
    // The previous propeller's results would stand under this one's name: the values go
    // empty and the plots keep only the design point, its lines and the zoom window.
    OPERATING_STATE.VELOCITY.clear();
    OPERATING_STATE.T.clear();
    closest_V = std::numeric_limits<double>::quiet_NaN();
    closest_T = std::numeric_limits<double>::quiet_NaN();
    closest_EFF->set(QString());
    closest_RPM->set(QString());
    closest_TORQUE->set(QString());
    update_plot();
    announce_results(QStringLiteral("no forward flight data for this propeller"));
}

void App::announce_results(const QString& message) {
    const auto shown = [this] {
        return AnnouncedResults{{closest_EFF->get(), closest_RPM->get(), closest_TORQUE->get()},
                                prop_index->get()};
    };
    if (!announced_) {
        // The results the window opens with, read with the window itself. Kept whether or
        // not anyone listens yet: assistive technology may connect after the window is built.
        announced_ = shown();
        return;
    }
    if (!assistive_technology_listens()) {
        return;  // nobody to tell: a sighted user's keystroke does no work for speech
    }
    AnnouncedResults now = shown();
    const bool stepped = now.propeller != announced_->propeller;
    if (!stepped && !inputs_incomplete_ && now.values == announced_->values) {
        return;  // no news: a key that changed nothing, or an input that gives the same point
    }
    inputs_incomplete_ = false;
    QStringList parts;
    if (stepped && now.propeller >= 0 && now.propeller < prop_list.size()) {
        parts << prop_list[now.propeller];
    }
    if (!message.isEmpty()) {
        parts << message;  // in place of results that cannot be shown
    } else {
        for (qsizetype i = 0; i < outputLabel_list.size(); ++i) {
            parts << spoken_value(outputLabel_list[i], now.values.value(i), outputUnit_list[i]);
        }
    }
    announced_ = std::move(now);
    announcer_->announce(parts.join(", "));
}

void App::announce_incomplete_input(qsizetype input) {
    if (!assistive_technology_listens() || inputs_incomplete_ || !announced_) {
        return;
    }
    inputs_incomplete_ = true;
    const QString& label = label_list.value(input);
    const bool empty = variable_list.value(input)->get().trimmed().isEmpty();
    hinter_->announce(label + (empty ? " is empty" : " is not a number yet") +
                      ", the results are for the last complete input");
}

void App::connect_announcements() {
    // A refused keystroke in any field, and a step at either end of the propeller list.
    for (auto* field : findChildren<QuietLineEdit*>()) {
        connect(field, &QuietLineEdit::keystrokeRefused, hinter_,
                [this](const QString& message) { hinter_->hint(message); });
    }
    if (auto* stepper = propFrame->findChild<upDown*>()) {
        connect(stepper, &upDown::endReached, hinter_, [this](bool last) {
            hinter_->hint(last ? QStringLiteral("Last propeller")
                               : QStringLiteral("First propeller"));
        });
    }
}

}  // namespace quorrin
