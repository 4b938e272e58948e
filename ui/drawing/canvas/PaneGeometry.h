#pragma once
// What painters and custom primitives get to place things in one pane: its size, the pixel ratios
// of its bitmap and the coordinate conversions. x and y are logical pixels from the pane's top-left.

#include "ui/drawing/canvas/PriceScale.h"
#include "ui/drawing/canvas/TimeScale.h"

#include <QRect>
#include <QSize>

#include <cmath>

namespace talvo::canvas {

struct PaneGeometry {
    int pane = 0;
    // The pane's plot area in widget coordinates (logical pixels).
    QRect rect;
    double horizontalPixelRatio = 1;
    double verticalPixelRatio = 1;
    const TimeScale* timeScale = nullptr;
    const PriceScale* priceScale = nullptr;

    double width() const { return rect.width(); }
    double height() const { return rect.height(); }
    QSize bitmapSize() const
    {
        return {int(std::lround(rect.width() * horizontalPixelRatio)),
                int(std::lround(rect.height() * verticalPixelRatio))};
    }
    double xOfIndex(double index) const { return timeScale->indexToX(index); }
    std::optional<double> xOfTime(TimeSec time) const { return timeScale->timeToX(time); }
    double indexOfX(double x) const { return timeScale->xToIndex(x); }
    double yOfValue(double value) const { return priceScale->valueToY(value); }
    double valueOfY(double y) const { return priceScale->yToValue(y); }
    IndexSpan visibleIndexes() const { return timeScale->visibleIndexes(); }
};

} // namespace talvo::canvas
