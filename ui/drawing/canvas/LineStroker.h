#pragma once
// Strokes polylines quickly on the raster engine: hairlines go through Qt's cosmetic stroker, wider
// lines as separate segments (a long wide polyline is very slow to fill), with dashes cut here so
// that the pattern runs on across segments.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRegion>

#include <vector>

class QPainter;

namespace talvo::canvas {

// The dash pattern of a style, in multiples of the line width (empty for solid).
std::vector<double> dashPattern(LineDash dash);

// The "on" pieces of a polyline under a dash pattern given in pixels.
std::vector<QLineF> dashedSegments(const std::vector<QPointF>& points, const std::vector<double>& patternPx);

// Points and width in device pixels. With a region (device pixels, not empty), only the segments
// that can show inside it are drawn; the painter must be clipped to it.
void strokePolyline(QPainter& painter, const std::vector<QPointF>& points, const QColor& colour, double widthPx,
                    LineDash dash, const QRegion& region = {});

} // namespace talvo::canvas
