#pragma once
// Fills rectangles and polygons with a colour on the raster engine. Qt hands a translucent fill
// of 96 or more rows to its thread pool, which costs far more than the fill of a thin column;
// cutting such fills into shorter bands keeps them on this thread. With a direct target the fill
// is written into the image at once.

#include "ui/drawing/canvas/RasterTarget.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <QRect>

#include <algorithm>
#include <optional>

namespace talvo::canvas {

inline void fillRectFast(QPainter& painter, const QRect& rect, const QColor& colour)
{
    constexpr int kBandRows = 64;
    if (colour.alpha() == 255 || rect.height() <= kBandRows) {
        painter.fillRect(rect, colour);
        return;
    }
    for (int top = rect.top(); top <= rect.bottom(); top += kBandRows)
        painter.fillRect(QRect(rect.left(), top, rect.width(), std::min(kBandRows, rect.bottom() + 1 - top)), colour);
}

inline void fillRectFast(QPainter& painter, const std::optional<RasterTarget>& target, const QRect& rect,
                         const QColor& colour)
{
    if (target)
        target->fillRect(rect, colour);
    else
        fillRectFast(painter, rect, colour);
}

// Fills an antialiased polygon without an outline: directly with a target, else through the painter.
inline void fillPolygonFast(QPainter& painter, const std::optional<RasterTarget>& target, const QPolygonF& polygon,
                            const QColor& colour)
{
    if (target) {
        target->fillPolygon(polygon, colour);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
}

} // namespace talvo::canvas
