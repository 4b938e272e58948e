#pragma once
// Paints the cached layer of one pane: background, grid, primitives below, between and above the
// series, the series with their price lines and markers, and the pane's price axis.

#include "ui/drawing/canvas/CanvasLayout.h"
#include "ui/drawing/canvas/CanvasStyle.h"
#include "ui/drawing/canvas/ChartModel.h"
#include "ui/drawing/canvas/PaneGeometry.h"
#include "ui/drawing/canvas/TimeLabels.h"

#include <QRegion>

#include <vector>

class QPainter;

namespace talvo::canvas {

struct PaneLayerInput {
    const ChartModel& model;
    int pane = 0;
    const CanvasStyle& style;
    const CanvasLayout& layout;
    const std::vector<TimeTick>& timeTicks;
    double pixelRatio = 1;
    // The part of the layer to paint again (device pixels of the layer); empty: all of it.
    QRegion region = {};
};

PaneGeometry makePaneGeometry(const ChartModel& model, const CanvasLayout& layout, int pane, double pixelRatio);

// The painter is in device pixels (no scaling) with its origin at the top-left of the pane's row.
void paintPaneLayer(QPainter& painter, const PaneLayerInput& input);

// What moves in the layer when a series' newest value changes: the value-line rows and the value
// title boxes inside the plot (device pixels of the layer).
std::vector<QRect> paneLiveRects(const PaneLayerInput& input);

// A label box on the price axis centred at y (logical pixels of the axis).
void paintAxisLabel(QPainter& painter, const CanvasStyle& style, const QRect& axis, double y, const QString& text,
                    const QColor& background, const QColor& textColour);

// Black or white, whichever reads better on `background`.
QColor contrastingText(const QColor& background);

// The minimum distance between price ticks for a font.
int priceTickSpacingPx(const QFont& font);

} // namespace talvo::canvas
