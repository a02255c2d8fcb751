#pragma once

#include <qcustomplot.h>

#include <limits>
#include <string>
#include <vector>

namespace quorrin {

// A candidate's legend: "NAME  RPM RPM  VALUE UNIT", the RPM whole, the value to three
// decimals.
QString curve_legend(const std::string& name, double rpm, double value, const QString& unit);

// One candidate of a stacked plot: its curves in the upper and the lower area over the same
// x, and where its answer lies, marked in its colour (not-a-number: no mark).
struct StackedCurve {
    QString legend;
    std::vector<double> x;
    std::vector<double> upper;
    std::vector<double> lower;
    double mark_x = std::numeric_limits<double>::quiet_NaN();
    double mark_upper = std::numeric_limits<double>::quiet_NaN();
    double mark_lower = std::numeric_limits<double>::quiet_NaN();
};

// Two plot areas one above the other on one x range, in the window's plot style: the
// candidates' curves in ranking_curve_colours (in order), blue reference lines at the asked
// positions, the candidates' marks and a legend in one corner of the upper area.
struct StackedPlot {
    QString x_label;
    QString upper_label;
    QString lower_label;
    // A blue line across both areas at this x, and one across the upper area at this value
    // (not-a-number: none).
    double vertical_at = std::numeric_limits<double>::quiet_NaN();
    double horizontal_at = std::numeric_limits<double>::quiet_NaN();
    // The point (vertical_at, horizontal_at) marked red above every curve.
    bool red_mark = false;
    Qt::Alignment legend_corner = Qt::AlignTop | Qt::AlignRight;
    std::vector<StackedCurve> curves;
};

struct StackedAreas {
    QCPAxisRect* upper = nullptr;
    QCPAxisRect* lower = nullptr;
};

// Builds the plot into fig (sized width x height); the x axes and each value axis are
// fitted to what is drawn. A figure built before is built anew in place (a window keeps one
// figure and rebuilds it for every answer): the same picture as in a new figure.
StackedAreas build_stacked_plot(QCustomPlot& fig, int width, int height, const StackedPlot& plot);

}  // namespace quorrin
