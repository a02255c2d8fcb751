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

void write_design_plot(const PlotRequest& request, const PropTables& tables,
                       const DesignReport& report) {
    const OffscreenApplication application;
    constexpr std::size_t most = 6;
    const DesignRanking& ranking = *report.ranking;
    std::vector<std::size_t> chosen;
    const std::size_t rows =
        std::min(report.rows, report.drives ? report.drives->order.size() : ranking.order.size());
    for (std::size_t i = 0; i < rows && chosen.size() < most; ++i) {
        const std::size_t p = report.drives ? report.drives->order[i].propeller : ranking.order[i];
        if (ranking.result(p, 0).status == DesignStatus::none ||
            std::find(chosen.begin(), chosen.end(), p) != chosen.end()) {
            continue;
        }
        chosen.push_back(p);
    }
    const DesignPoint& point = ranking.points.front();
    std::vector<DesignPlotCandidate> candidates;
    DesignSolver solver;
    for (const std::size_t p : chosen) {
        const DesignResult r = solver.solve(tables, p, point);
        DesignPlotCandidate c;
        c.name = report.names[p];
        c.rpm = r.rpm;
        c.efficiency = r.efficiency;
        solver.curve(c.curve);
        candidates.push_back(std::move(c));
    }
    save_design_plot(
        request.file, request.format, static_cast<int>(request.size.width),
        static_cast<int>(request.size.height), point, candidates,
        OutputRules{.inputs = {std::filesystem::path(report.catalogue)}, .verify = {}});
}

void write_rank_plot(const PlotRequest& request, const PropTables& tables,
                     const RankReport& report) {
    const OffscreenApplication application;

    const std::size_t candidates = std::min<std::size_t>(6, report.rows);
    save_ranking_plot(
        request.file, request.format, static_cast<int>(request.size.width),
        static_cast<int>(request.size.height), tables, report.names, *report.ranking, candidates,
        report.window,
        OutputRules{.inputs = {std::filesystem::path(report.catalogue)}, .verify = {}});
}

}  // namespace quorrin::cli
