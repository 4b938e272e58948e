#pragma once
// What a series can carry besides its data: horizontal price lines and markers on its bars.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <functional>

class QPainter;

namespace talvo::canvas {

struct PriceLineOptions {
    double price = 0;
    QColor colour{0x80, 0x80, 0x80};
    double widthPx = 1;
    LineDash dash = LineDash::Dashed;
    bool axisLabelVisible = true;
    QString title;
};

enum class MarkerPosition { AboveBar, BelowBar };
enum class MarkerShape { ArrowUp, ArrowDown, Custom };

// What a custom marker shape is given; lengths are in device pixels.
struct MarkerPaintArgs {
    QPointF centre;
    double heightPx = 0;
    double pixelRatio = 1;
    QColor colour;
    MarkerPosition position = MarkerPosition::AboveBar;
};

using MarkerShapePainter = std::function<void(QPainter& painter, const MarkerPaintArgs& args)>;

// Markers of one bar and position stack outward from the bar in the order given.
struct SeriesMarker {
    TimeSec time = 0;
    MarkerPosition position = MarkerPosition::AboveBar;
    MarkerShape shape = MarkerShape::ArrowDown;
    QColor colour{0x80, 0x80, 0x80};
    double sizeFactor = 1;
    MarkerShapePainter customPainter;
};

} // namespace talvo::canvas
