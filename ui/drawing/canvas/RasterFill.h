#pragma once
// Fills a rectangle with a colour on the raster engine. Qt hands a translucent fill of 96 or more
// rows to its thread pool, which costs far more than the fill of a thin column; cutting such
// fills into shorter bands keeps them on this thread.

#include <QColor>
#include <QPainter>
#include <QRect>

#include <algorithm>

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

} // namespace talvo::canvas
