#pragma once

#include <filesystem>

#include "core/safe_write.h"

class QCustomPlot;

namespace quorrin {

enum class PlotFormat { png, pdf };

// Writes a drawn figure as a PNG or PDF file of width x height pixels through the safe-write
// primitive with rules: a failure leaves the file as it was and throws IoError
// naming it.
void save_figure(QCustomPlot& fig, const std::filesystem::path& file, PlotFormat format, int width,
                 int height, const OutputRules& rules);

}  // namespace quorrin
