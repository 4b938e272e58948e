/*
 * Works out where series markers go and paints them in device pixels. markerUnitHeight turns the
 * bar spacing into an even unit height. markerCentreOffset and paintMarkers both use that unit to
 * stack markers outward from a bar's high or low, with kMarkerMarginPx between markers, so callers
 * that compute offsets get the positions paintMarkers draws. paintMarkers hands the arrow shapes
 * to paintArrow.
 */
#include "ui/drawing/canvas/MarkerPainter.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace talvo::canvas {

namespace {

// The bar spacings between which the marker unit follows the spacing.
constexpr double kMarkerUnitMinSpacingPx = 12.0;
constexpr double kMarkerUnitMaxSpacingPx = 30.0;

} // namespace

int oddCeil(double x)
{
    const int up = int(std::ceil(x));
    return up % 2 != 0 ? up : up - 1;
}

// Clamping to 12..30 and taking oddCeil minus one always gives an even height: spacing 12 gives 11
// then 10, spacing 20 gives 19 then 18, spacing 30 gives 29 then 28.
double markerUnitHeight(double barSpacing)
{
    return oddCeil(std::clamp(barSpacing, kMarkerUnitMinSpacingPx, kMarkerUnitMaxSpacingPx)) - 1;
}

// This mirrors the stacking in paintMarkers: one margin, then each inner marker's height plus a
// margin, then half of this marker. At spacing 20 (unit 18), a size-1 marker after one size-1
// inner marker sits at 3 + 21 + 9 = 33.
double markerCentreOffset(double barSpacing, double sizeFactor, std::span<const double> innerFactors)
{
    const double unit = markerUnitHeight(barSpacing);
    double offset = kMarkerMarginPx;
    for (const double inner : innerFactors)
        offset += inner * unit + kMarkerMarginPx;
    return offset + sizeFactor * unit / 2;
}

void paintArrow(QPainter& painter, QPointF centre, double heightPx, bool pointsUp, const QColor& colour)
{
    // This is the head's half-width and half-height. For heightPx 18, oddCeil(18) = 17 gives a
    // head of 8, and oddCeil(9) = 9 gives a shaft half-width of 4, so the whole arrow is 16 pixels
    // tall.
    const double head = (oddCeil(std::max(heightPx, kArrowMinHeightPx)) - 1) / 2.0;
    const double shaft = (oddCeil(heightPx / 2) - 1) / 2.0;
    const double s = pointsUp ? 1 : -1;
    const double x = centre.x();
    const double y = centre.y();
    const QPolygonF outline{{x - head, y},  {x, y - s * head},         {x + head, y},
                            {x + shaft, y}, {x + shaft, y + s * head}, {x - shaft, y + s * head},
                            {x - shaft, y}};
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(outline);
}

void paintMarkers(QPainter& painter, const Series& series, const PaneGeometry& g)
{
    const auto& markers = series.markers();
    const IndexSpan span = g.visibleIndexes();
    if (markers.empty() || span.isEmpty() || !series.options().visible)
        return;
    const TimeScale& scale = *g.timeScale;
    const double ratio = g.verticalPixelRatio;
    const double unit = markerUnitHeight(scale.barSpacing());
    const TimeSec first = scale.times()[std::size_t(span.first)];
    const TimeSec last = scale.times()[std::size_t(span.last)];
    painter.setRenderHint(QPainter::Antialiasing, true);
    TimeSec stackTime = 0;
    double stacked[2] = {0, 0};
    for (const SeriesMarker& marker : markers) {
        if (marker.time < first || marker.time > last)
            continue;
        // A marker is drawn only when the series has a record at exactly its time and the time
        // scale has an index for it.
        const int record = series.lowerBound(marker.time);
        const auto index = scale.indexOfTime(marker.time);
        if (record >= series.size() || series.timeAt(record) != marker.time || !index)
            continue;
        // Stacking restarts whenever the time changes, so markers on one bar stack only when they
        // are consecutive in the list.
        if (marker.time != stackTime) {
            stackTime = marker.time;
            stacked[0] = stacked[1] = kMarkerMarginPx;
        }
        const bool above = marker.position == MarkerPosition::AboveBar;
        const ValueRange extent = series.extentAt(record);
        const double anchor = g.yOfValue(above ? extent.max : extent.min);
        if (!std::isfinite(anchor))
            continue;
        const double height = std::max(0.0, marker.sizeFactor) * unit;
        double& offset = stacked[above ? 0 : 1];
        const double centreY = above ? anchor - offset - height / 2 : anchor + offset + height / 2;
        // The offset advances even when the arrow below is skipped as outside the paint region, so
        // later markers on the same bar keep their places.
        offset += height + kMarkerMarginPx;
        const QPointF centre(g.xOfIndex(*index) * g.horizontalPixelRatio, centreY * ratio);
        if (marker.shape == MarkerShape::Custom) {
            if (marker.customPainter) {
                painter.save();
                marker.customPainter(painter, {centre, height * ratio, ratio, marker.colour, marker.position});
                painter.restore();
            }
        } else {
            const double reach = std::max(height * ratio, kArrowMinHeightPx * ratio) + 2;
            if (g.touches(QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach).toAlignedRect()))
                paintArrow(painter, centre, height * ratio, marker.shape == MarkerShape::ArrowUp, marker.colour);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace talvo::canvas
