#include "cli/rank_plot.h"

#include <QApplication>
#include <QByteArray>
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace quorrin::cli {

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
    throw std::invalid_argument("--plot: \"" + file.string() +
                                "\" must name a .png or a .pdf file");
}

void write_rank_plot(const PlotRequest& request, const PropTables& tables,
                     const RankReport& report) {
    // Drawing needs a Qt application but never a screen, so the plot is made on the
    // offscreen platform whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "quorrin-catalogue";
    char* argv[] = {name, nullptr};
    const QApplication application(argc, argv);

    const std::size_t candidates = std::min<std::size_t>(6, report.rows);
    save_ranking_plot(request.file, request.format, static_cast<int>(request.size.width),
                      static_cast<int>(request.size.height), tables, report.names, *report.ranking,
                      candidates, report.window);
}

}  // namespace quorrin::cli
