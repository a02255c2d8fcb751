#include "plots/plot_file.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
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

// The resolution QCustomPlot::savePdf gives its printer (the screen's): 96 dots per inch.
constexpr int pdf_dots_per_inch = 96;

// The figure as PDF bytes, made in memory as QCustomPlot::savePdf makes them in a file (a
// page of width x height points, no margins, vector drawing). savePdf writes the file by
// name and never reports a failed write, so a full disk left a cut file; in memory nothing
// fails half-way, and the bytes go through the checked writes of the output primitive.
QByteArray pdf_bytes(QCustomPlot& fig, const std::filesystem::path& file, int width, int height) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) {
            throw IoError(file.string() + ": the plot could not be encoded as PDF");
        }
        QPdfWriter writer(&buffer);
        writer.setResolution(pdf_dots_per_inch);
        writer.setCreator(QString());
        QPageLayout layout;
        layout.setMode(QPageLayout::FullPageMode);
        layout.setOrientation(QPageLayout::Portrait);
        layout.setMargins(QMarginsF(0, 0, 0, 0));
        layout.setPageSize(
            QPageSize(QSize(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageLayout(layout);
        QCPPainter painter;
        if (!painter.begin(&writer)) {
            throw IoError(file.string() + ": the plot could not be encoded as PDF");
        }
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        painter.setWindow(0, 0, width, height);
        fig.toPainter(&painter, width, height);
        if (!painter.end()) {
            throw IoError(file.string() + ": the plot could not be encoded as PDF");
        }
    }
    if (!bytes.trimmed().endsWith("%%EOF")) {
        throw IoError(file.string() + ": the plot could not be encoded as PDF");
    }
    return bytes;
}

}  // namespace

void save_figure(QCustomPlot& fig, const std::filesystem::path& file, PlotFormat format, int width,
                 int height, const OutputRules& rules) {
    // Encoded before the target is touched: a plot that cannot be made changes nothing.
    const QByteArray bytes = format == PlotFormat::png ? png_bytes(fig, file, width, height)
                                                       : pdf_bytes(fig, file, width, height);
    write_file_safely(
        file,
        [&](OutputFile& output) {
            output.write(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        },
        rules);
}

}  // namespace quorrin
