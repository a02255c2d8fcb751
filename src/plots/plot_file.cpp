#include "plots/plot_file.h"

#include <qcustomplot.h>

#include "core/errors.h"

namespace quorrin {

void save_figure(QCustomPlot& fig, const std::filesystem::path& file, PlotFormat format, int width,
                 int height, const OutputRules& rules) {
    // The primitive checks the target and makes the temporary file before Qt opens it, so
    // Qt's writers only ever write into a file that exists and can be written.
    write_file_safely(
        file,
        [&](OutputFile& output) {
            const QString path = QString::fromStdString(output.temporary().string());
            const bool saved = format == PlotFormat::png ? fig.savePng(path, width, height)
                                                         : fig.savePdf(path, width, height);
            if (!saved) {
                throw CatalogueError(file.string() + ": the plot could not be written");
            }
        },
        rules);
}

}  // namespace quorrin
