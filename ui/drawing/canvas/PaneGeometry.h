#pragma once
// What painters and custom primitives get to place things in one pane: its size, the pixel ratios
// of its bitmap, the coordinate conversions and, when only part of the layer is painted again, that
// part. x and y are logical pixels from the pane's top-left.

#include "ui/drawing/canvas/PriceScale.h"
#include "ui/drawing/canvas/TimeScale.h"

#include <QRect>
#include <QRegion>
#include <QSize>

#include <algorithm>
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
    // The part of the bitmap being painted (device pixels; empty: all of it). The painter is clipped
    // to it already; painters may skip what lies wholly outside.
    QRegion paintRegion;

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
    // The visible bars whose device column lies over the painted region, and one more on each side
    // so that lines into the region from outside still get drawn.
    IndexSpan paintIndexes() const
    {
        IndexSpan span = visibleIndexes();
        if (paintRegion.isEmpty() || span.isEmpty())
            return span;
        const QRect bounds = paintRegion.boundingRect();
        const double from = std::floor(indexOfX((bounds.left() - 2) / horizontalPixelRatio)) - 1;
        const double to = std::ceil(indexOfX((bounds.right() + 3) / horizontalPixelRatio)) + 1;
        span.first = std::max(span.first, int(std::max(from, double(span.first))));
        span.last = std::min(span.last, int(std::min(to, double(span.last))));
        return span;
    }
    // Whether anything drawn inside `deviceRect` can show.
    bool touches(const QRect& deviceRect) const { return paintRegion.isEmpty() || paintRegion.intersects(deviceRect); }
};

} // namespace talvo::canvas
