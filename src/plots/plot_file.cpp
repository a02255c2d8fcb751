#include "plots/plot_file.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <string_view>

#include "core/errors.h"
#include "core/units.h"

namespace quorrin {

namespace {

// The resolution QCustomPlot::savePng records by default: 96 dots per inch.
constexpr int png_dots_per_metre = static_cast<int>(96 / metres_per_inch);

// The figure as PNG bytes, made in memory as QCustomPlot::savePng makes them. Qt's PNG writer
// leaks its buffers when a write into a file fails half-way (libpng's error path jumps over
// them); a memory buffer never fails, and the bytes then go through the checked writes of
// the output primitive.
QByteArray png_bytes(QCustomPlot& fig, const std::filesystem::path& file, int width, int height) {
    QImage image = fig.toPixmap(width, height, 1.0).toImage();
    if (image.isNull()) {
        throw IoError(file.string() + ": the plot could not be drawn at " + std::to_string(width) +
                      " x " + std::to_string(height));
    }
    image.setDotsPerMeterX(png_dots_per_metre);
    image.setDotsPerMeterY(png_dots_per_metre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        throw IoError(file.string() + ": the plot could not be encoded as PNG");
    }
    return bytes;
}

}  // namespace

void save_figure(QCustomPlot& fig, const std::filesystem::path& file, PlotFormat format, int width,
                 int height, const OutputRules& rules) {
    // Encoded before the target is touched: a plot that cannot be made changes nothing.
    const QByteArray png =
        format == PlotFormat::png ? png_bytes(fig, file, width, height) : QByteArray();
    write_file_safely(
        file,
        [&](OutputFile& output) {
            if (format == PlotFormat::png) {
                output.write(
                    std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
                return;
            }
            const QString path = QString::fromStdString(output.temporary().string());
            if (!fig.savePdf(path, width, height)) {
                throw IoError(file.string() + ": the plot could not be written");
            }
        },
        rules);
}

}  // namespace quorrin
