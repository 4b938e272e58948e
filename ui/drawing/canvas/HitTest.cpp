/*
 * Turns a widget point into a HitInfo: the region and pane, the nearest bar, the price at the
 * pointer, and the closest visible series within a pixel tolerance. Distances are measured per
 * series kind in pane-local coordinates, on the scale each series is drawn on. seriesValuesAt
 * gathers each visible series' value at an exact time, plus the candle record for candlestick
 * series.
 */
#include "ui/drawing/canvas/HitTest.h"

#include "ui/drawing/canvas/SeriesPainter.h"

#include <cmath>
#include <limits>

namespace talvo::canvas {

namespace {

// A candle is easy to hit even when its body is thinner than twice this.
constexpr double kMinCandleHitHalfWidthPx = 2.0;

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    // The projection of p onto ab is clamped to the segment, and a zero-length segment measures to
    // a. For a=(0,0), b=(10,0), p=(15,3): t clamps to 1, giving the distance to b, √34 ≈ 5.8.
    const double t = lengthSquared > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

std::optional<int> recordAt(const Series& series, TimeSec time)
{
    const int record = series.lowerBound(time);
    // Only a record at exactly this time counts; nearby times do not.
    if (record < series.size() && series.timeAt(record) == time)
        return record;
    return std::nullopt;
}

// Distance from the pointer (pane coordinates) to what the series draws around bar `index`.
double seriesDistance(const Series& series, const TimeScale& scale, const PriceScale& prices, QPointF p,
                      double logicalIndex)
{
    const double none = std::numeric_limits<double>::infinity();
    if (series.kind() == SeriesKind::Line) {
        // A line series is measured against segments through the bars base−1 to base+2, skipping
        // bars with no finite value. Each point is joined to the next point collected, even across
        // a skipped bar, and the last point pairs with itself, so a single point is still
        // measurable.
        const int base = int(std::floor(logicalIndex));
        std::vector<QPointF> points;
        for (int index = base - 1; index <= base + 2; ++index) {
            const auto time = scale.timeAt(index);
            const auto record = time ? recordAt(series, *time) : std::nullopt;
            const double value = record ? series.valueAt(*record) : std::nan("");
            if (std::isfinite(value))
                points.emplace_back(scale.indexToX(index), prices.valueToY(value));
        }
        double best = none;
        for (std::size_t i = 0; i < points.size(); ++i)
            best = std::min(best, distanceToSegment(p, points[i], points[std::min(i + 1, points.size() - 1)]));
        return best;
    }
    // Other kinds use the nearest bar. The pointer must lie within the body half-width
    // horizontally; then the distance is vertical to the record's extent, and zero inside it.
    const int index = int(std::lround(logicalIndex));
    const auto time = scale.timeAt(index);
    const auto record = time ? recordAt(series, *time) : std::nullopt;
    if (!record)
        return none;
    const double halfWidth = std::max(kMinCandleHitHalfWidthPx, scale.barSpacing() * kCandleBodyShare / 2);
    if (std::abs(p.x() - scale.indexToX(index)) > halfWidth)
        return none;
    const ValueRange extent = series.extentAt(*record);
    const double top = prices.valueToY(extent.max);
    const double bottom = prices.valueToY(extent.min);
    if (!std::isfinite(top) || !std::isfinite(bottom))
        return none;
    return p.y() < top ? top - p.y() : p.y() > bottom ? p.y() - bottom : 0.0;
}

} // namespace

HitInfo hitTest(const ChartModel& model, const CanvasLayout& layout, QPointF point, double tolerancePx)
{
    HitInfo hit;
    hit.point = point;
    int pane = -1;
    hit.region = layout.regionAt(point.toPoint(), &pane);
    const TimeScale& scale = model.timeScale();
    hit.logicalIndex = scale.xToIndex(point.x());
    const int nearest = int(std::lround(hit.logicalIndex));
    // The bar is set only when the pointer is left of the plot width and the scale has a time at
    // that index, so a point on the price axis carries no bar.
    if (point.x() < layout.plotWidth && scale.timeAt(nearest)) {
        hit.index = nearest;
        hit.time = scale.timeAt(nearest);
    }
    // Outside a pane and its price axis there is no pane, price or series.
    if (hit.region != CanvasRegion::Pane && hit.region != CanvasRegion::PriceAxis)
        return hit;
    hit.pane = pane;
    const QRect& rect = layout.panes.at(std::size_t(pane));
    const PriceScale& prices = model.pane(pane).priceScale;
    // Panes share the x axis, so only y is made relative to the pane's top.
    const QPointF local(point.x(), point.y() - rect.top());
    hit.price = prices.yToValue(local.y());
    if (hit.region != CanvasRegion::Pane)
        return hit;
    // best starts at the tolerance, so a series exactly at the tolerance still counts.
    double best = tolerancePx;
    for (const Series* series : model.seriesOfPane(pane)) {
        if (!series->options().visible)
            continue;
        // Later series paint on top, so they win ties.
        const double distance = seriesDistance(*series, scale, model.scaleOf(*series), local, hit.logicalIndex);
        if (distance <= best) {
            best = distance;
            hit.series = series->id();
        }
    }
    return hit;
}

std::vector<SeriesValue> seriesValuesAt(const ChartModel& model, TimeSec time)
{
    std::vector<SeriesValue> values;
    for (int pane = 0; pane < model.paneCount(); ++pane) {
        for (const Series* series : model.seriesOfPane(pane)) {
            // Invisible series, and series with no record at exactly this time, are left out.
            const auto record = series->options().visible ? recordAt(*series, time) : std::nullopt;
            if (!record)
                continue;
            SeriesValue value{series->id(), pane, series->valueAt(*record), std::nullopt};
            if (series->kind() == SeriesKind::Candlestick)
                value.candle = static_cast<const CandleSeries*>(series)->data().at(*record);
            values.push_back(value);
        }
    }
    return values;
}

} // namespace talvo::canvas
