#pragma once
// The depth bars of the newest heatmap column at the pane's right edge: bids in the up colour,
// asks in the down colour, each as long as its quantity against the column's 98th percentile.

#include "ui/drawing/heatmap/HeatGeometry.h"
#include "ui/drawing/heatmap/MergedColumn.h"

#include <QColor>

class QPainter;

namespace talvo::heatmap {

// The 98th percentile of the column's positive bid and ask quantities taken separately
// (0 without any); `samples` is reused scratch.
double depthScaleOf(const MergedColumn& column, std::vector<double>& samples);

// The longest bar: min(120 × horizontal pixel ratio, a quarter of the pane width), device pixels.
double longestDepthBarPx(double horizontalPixelRatio, int paneWidthPx);

// Length of the bar of quantity q: max(1, round(min(1, q / scale) × longest)).
int depthBarLengthPx(double quantity, double scale, double longestPx);

struct DepthBarStyle final {
    QColor up;
    QColor down;
    double horizontalPixelRatio = 1;
    int paneWidthPx = 0;
    int paneHeightPx = 0;
};

// Paints the bars of `column` whose rows lie on `edges` (the edges of the column's merged step).
void paintDepthBars(QPainter& painter, const MergedColumn& column, const RowEdges& edges, const DepthBarStyle& style,
                    std::vector<double>& samples);

} // namespace talvo::heatmap
