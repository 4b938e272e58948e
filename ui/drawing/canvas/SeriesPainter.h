#pragma once
// Draws the series kinds into a pane's bitmap, in device pixels, over the visible bars only.

#include "ui/drawing/canvas/PaneGeometry.h"
#include "ui/drawing/canvas/Series.h"

#include <QPen>

class QPainter;

namespace talvo::canvas {

// The painter is in device pixels with its origin at the pane's top-left.
void paintSeries(QPainter& painter, const Series& series, const PaneGeometry& geometry);

// The share of the bar spacing a candle's body takes.
inline constexpr double kCandleBodyShare = 0.8;

// Body and wick widths of a bar in device pixels, shared by candles, columns and hit-testing.
struct BarWidths {
    int body = 1;
    int wick = 1;
};
BarWidths barWidths(double barSpacing, double pixelRatio);

// A pen for a dash style at a device-pixel width.
QPen dashedPen(const QColor& colour, double widthPx, LineDash dash);

} // namespace talvo::canvas
