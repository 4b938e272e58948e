#pragma once
// Markers on a series: their geometry (a unit height from the bar spacing, stacking outward from the
// bar) and the arrow shapes. Callers that draw their own shapes on the same bars use the same
// geometry so that everything stacks.

#include "ui/drawing/canvas/PaneGeometry.h"
#include "ui/drawing/canvas/Series.h"

#include <span>

class QPainter;

namespace talvo::canvas {

inline constexpr double kMarkerMarginPx = 3;
// An arrow's head is never narrower than this.
inline constexpr double kArrowMinHeightPx = 12.0;

// ceil(x) when that is odd, else ceil(x) - 1.
int oddCeil(double x);
// The height of a marker of size factor 1, in logical pixels (10 at spacing 12 or less, 28 at 30 or more).
double markerUnitHeight(double barSpacing);
// Distance from the bar's high or low to the centre of a marker of `sizeFactor` stacked after
// markers of `innerFactors` (the ones nearer the bar), in logical pixels.
double markerCentreOffset(double barSpacing, double sizeFactor, std::span<const double> innerFactors);

// Draws an arrow of height heightPx (device pixels) around centre (device pixels).
void paintArrow(QPainter& painter, QPointF centre, double heightPx, bool pointsUp, const QColor& colour);

// The painter is in device pixels with its origin at the pane's top-left.
void paintMarkers(QPainter& painter, const Series& series, const PaneGeometry& geometry);

} // namespace talvo::canvas
