#include "cli/rank_plot.h"

#include <QApplication>
#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "plots/design_plot.h"
#include "plots/hover_plot.h"
#include "plots/mission_plot.h"
#include "plots/ranking_plot.h"

namespace quorrin::cli {

namespace {

// While the plot is drawn, Qt's notices about the runtime folder (QStandardPaths warns when
// XDG_RUNTIME_DIR is unset or unusable) are dropped: the offscreen platform writes nothing
// there, and the notice would only puzzle whoever asked for a picture. Every other message
// goes to the handler that was in place.
QtMessageHandler previous_handler = nullptr;

void without_runtime_dir_notices(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: "))) {
        return;
    }
    previous_handler(type, context, message);
}

class RuntimeDirNoticesDropped {
  public:
    RuntimeDirNoticesDropped() {
        previous_handler = qInstallMessageHandler(without_runtime_dir_notices);
    }
    ~RuntimeDirNoticesDropped() { qInstallMessageHandler(previous_handler); }
    RuntimeDirNoticesDropped(const RuntimeDirNoticesDropped&) = delete;
    RuntimeDirNoticesDropped& operator=(const RuntimeDirNoticesDropped&) = delete;
};

// Drawing needs a Qt application but never a screen, so the plot is made on the offscreen
// platform whatever the environment says, without the runtime-folder notices.
class OffscreenApplication {
  private:
    const RuntimeDirNoticesDropped quiet_;
    // Set before the application below is made, which reads it.
    bool platform_ = qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc_ = 1;
    char name_[18] = "quorrin-catalogue";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{argc_, argv_};
};

}  // namespace

PlotFormat plot_kind(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") {
        return PlotFormat::png;
    }
    if (extension == ".pdf") {
        return PlotFormat::pdf;
    }
    throw std::invalid_argument("\"" + file.string() + "\" must name a .png or a .pdf file");
}

void write_rank_plot(const PlotRequest& request, const selection::Answer& answer,
                     const std::vector<std::filesystem::path>& inputs) {
    const OffscreenApplication application;
    const OutputRules rules{.inputs = inputs, .verify = {}};
    const int width = static_cast<int>(request.size.width);
    const int height = static_cast<int>(request.size.height);
    if (answer.order() == selection::Order::mission) {
        save_mission_plot(request.file, request.format, width, height, mission_plot_of(answer),
                          rules);
    } else if (answer.order() == selection::Order::hover) {
        save_hover_plot(request.file, request.format, width, height,
                        answer.rotor_points().front().thrust, hover_plot_candidates(answer), rules);
    } else if (answer.order() == selection::Order::closest) {
        save_ranking_plot(request.file, request.format, width, height, answer, rules);
    } else {
        save_design_plot(request.file, request.format, width, height, answer.points().front(),
                         design_plot_candidates(answer), rules);
    }
}

}  // namespace quorrin::cli
