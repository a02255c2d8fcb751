/*
 * Links one Finder window with the main window in both directions. Creating it copies the thrust,
 * velocity and density texts across; a repeated open keeps whatever the Finder's fields hold by
 * then. A chosen row returns through the callback as a catalogue index.
 */
#include "gui/finder/finder_opener.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

#include "gui/app.h"
#include "gui/finder/finder_window.h"
#include "gui/process_state.h"
#include "gui/quorrin_frames/frames.h"
#include "gui/resources.h"
#include "gui/widgets/formkit.h"
#include "gui/widgets/variables.h"

namespace quorrin {

FinderOpener::FinderOpener(App& app) : QObject(&app), app_(app) {
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), &app);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { open(); });
}

FinderWindow* FinderOpener::open() {
    if (finder_) {
        finder_->show();
        finder_->raise();
        finder_->activateWindow();
        return finder_;
    }
    finder_ = new FinderWindow(PROP_TABLES, CURRENT_DIR / "PROP_DATA.xlsx",
                               [this](std::size_t p) { choose(p); });
    // Closing deletes the window, which nulls the QPointer, so the next open() builds a new one.
    finder_->setAttribute(Qt::WA_DeleteOnClose);
    // Ranks once for all three texts, before the window is shown.
    finder_->set_design_point(app_.Thrust_design->get(), app_.Velocity_design->get(),
                              app_.Density_design->get());
    // No larger than the screen; beside the main window where the screen has room, else
    // over it.
    const QRect main = app_.frameGeometry();
    if (const QScreen* screen = app_.screen()) {
        const QRect room = screen->availableGeometry();
        // The Finder asks for 1400 x 960; an available area of 1366 x 728 cuts that to 1326 x 668.
        finder_->resize(finder_->size().boundedTo(room.size() - QSize(40, 60)));
        QPoint at = main.topRight() + QPoint(16, 0);
        if (!room.contains(QRect(at, finder_->size()))) {
            at = room.topLeft() + QPoint(20, 20);
        }
        finder_->move(at);
    }
    finder_->show();
    finder_->raise();
    finder_->activateWindow();
    return finder_;
}

FinderWindow* FinderOpener::finder() const {
    return finder_.data();
}

void FinderOpener::choose(std::size_t propeller) {
    // As a step of the selector: the position, the name shown, then the calculation.
    const int p = static_cast<int>(propeller);
    // The cast can turn a huge index negative, hence the lower bound.
    if (p < 0 || p >= app_.prop_list.size()) {
        return;
    }
    // Index and name are both set before calculate() runs, so they agree by then.
    app_.prop_index->set(p);
    app_.propFrame->spinBox->variable->set(app_.prop_list[p]);
    app_.calculate();
}

}  // namespace quorrin
