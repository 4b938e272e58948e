/*
 * Paints the chart scene's decorations onto a pane in device pixels; each primitive holds the
 * ChartScene by reference, so the scene must outlive them. Logical x from sceneX or the geometry's
 * xOfTime is multiplied by the horizontal pixel ratio, and logical y by the vertical one.
 * BackdropPrimitive paints in a fixed order, so each later layer covers the earlier ones: closure
 * hatches, the history edge, then on the price pane the bands and the heatmap, and last the future
 * shade and the now line. CandleOverlayPrimitive and ForwardLinesPrimitive work only on the times
 * in view and turn antialiasing off when they finish.
 */
#include "ui/drawing/ScenePrimitives.h"

#include "ui/drawing/Emphasis.h"
#include "ui/drawing/SceneGeometry.h"
#include "ui/drawing/canvas/MarkerPainter.h"
#include "ui/drawing/canvas/RasterFill.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace talvo::drawing {

namespace {

// The hatch spacing in logical pixels, multiplied by the ratio before use.
constexpr double kHatchStepPx = 7;
constexpr double kNowDashPx = 4;
constexpr double kNowGapPx = 3;
// A synthetic-candle box is 70% of a candle's width.
constexpr double kSyntheticBodyShare = 0.7;
// The alpha given to triangles of withdrawn (not kept) marks.
constexpr double kWithdrawnAlpha = 0.38;
// The triangle pen width in logical pixels, before multiplying by the ratio.
constexpr double kTriangleLineShare = 1.5;

// The lambda captures scene and geometry by reference, so the mapping is only valid while both
// live, as inside one paint call.
XOfTime xMapping(const ChartScene& scene, const canvas::PaneGeometry& geometry)
{
    return [&scene, &geometry](qint64 time) { return sceneX(scene, geometry, time); };
}

// A pen whose dash is given in device pixels (Qt measures dashes in pen widths).
QPen dashedPen(const QColor& colour, double widthPx, double dashPx, double gapPx)
{
    QPen pen(colour, widthPx);
    pen.setCapStyle(Qt::FlatCap);
    // With a 2 px pen and an 8 px dash the pattern entry is 4 pen widths, which is 8 device pixels
    // again.
    pen.setDashPattern({dashPx / widthPx, gapPx / widthPx});
    return pen;
}

// The patterns are in logical pixels and are scaled in ForwardLinesPrimitive::paint; Solid gives
// an empty pattern, which leaves the pen solid.
QVector<qreal> forwardDash(indicators::Dash dash)
{
    switch (dash) {
    case indicators::Dash::Dashed: return {4, 3};
    case indicators::Dash::Dotted: return {1, 4};
    case indicators::Dash::Long: return {8, 4};
    case indicators::Dash::Solid: break;
    }
    return {};
}

const canvas::CandleRecord* candleAt(const canvas::CandleSeries& candles, qint64 time)
{
    const int record = candles.lowerBound(time);
    // lowerBound gives the first record at or after the time; anything other than an exact match
    // means no candle at that time.
    if (record >= candles.size() || candles.timeAt(record) != time)
        return nullptr;
    return &candles.data().at(record);
}

// The first and last time on screen, or none when nothing is.
std::optional<std::pair<qint64, qint64>> visibleTimes(const canvas::PaneGeometry& geometry)
{
    const canvas::IndexSpan span = geometry.visibleIndexes();
    if (span.isEmpty())
        return std::nullopt;
    const auto& times = geometry.timeScale->times();
    return std::make_pair(times[std::size_t(span.first)], times[std::size_t(span.last)]);
}

// The points from one before the visible range to one after it.
std::pair<market::Series::const_iterator, market::Series::const_iterator>
visibleStretch(const market::Series& points, const canvas::PaneGeometry& geometry,
               std::optional<canvas::IndexSpan> within = std::nullopt)
{
    // `within` replaces the visible range, as the band fill does with the paint range.
    const canvas::IndexSpan span = within.value_or(geometry.visibleIndexes());
    const auto& times = geometry.timeScale->times();
    if (span.isEmpty() || times.empty())
        return {points.end(), points.end()};
    const qint64 first = times[std::size_t(span.first)];
    const qint64 last = times[std::size_t(span.last)];
    auto begin = std::lower_bound(points.begin(), points.end(), first,
                                  [](const market::SeriesPoint& p, qint64 t) { return p.time < t; });
    // Stepping one point back and one forward lets a line run in from an off-screen neighbour;
    // with points at times 1..10 and 4..6 on screen, the stretch runs from 3 to 7.
    if (begin != points.begin())
        --begin;
    auto end = std::upper_bound(points.begin(), points.end(), last,
                                [](qint64 t, const market::SeriesPoint& p) { return t < p.time; });
    if (end != points.end())
        ++end;
    return {begin, end};
}

} // namespace

std::optional<double> sceneX(const ChartScene& scene, const canvas::PaneGeometry& geometry, qint64 timeSec)
{
    const auto& times = geometry.timeScale->times();
    if (times.empty())
        return std::nullopt;
    // sceneX works out a fractional index: its integer part is the candle before the time and its
    // fraction how far the time lies toward the next candle, which xOfIndex turns into x.
    const auto at = std::lower_bound(times.begin(), times.end(), timeSec);
    const auto index = double(at - times.begin());
    double fractional = 0;
    if (at != times.end() && *at == timeSec) {
        fractional = index;
    } else if (at == times.begin()) {
        // Before the first candle the index is extrapolated by timeframes: times 100,160 with
        // tfSec 60 put time 40 at -1; tfSec is kept at least 1 so it never divides by zero.
        fractional = -double(times.front() - timeSec) / double(std::max<qint64>(1, scene.tfSec));
    } else if (at == times.end()) {
        // Past the last candle the same rule runs forward: time 220 on times 100,160 gives 1 + 1 =
        // 2.
        fractional =
            double(times.size() - 1) + double(timeSec - times.back()) / double(std::max<qint64>(1, scene.tfSec));
    } else {
        const qint64 before = *(at - 1);
        // Between two candles the fraction is linear in time: 130 between 100 and 160 gives 0.5.
        fractional = index - 1 + double(timeSec - before) / double(*at - before);
    }
    const double x = geometry.xOfIndex(fractional);
    // A non-finite x from the geometry means the time has no place on the pane.
    if (!std::isfinite(x))
        return std::nullopt;
    return x;
}

void paintHatch(QPainter& painter, int left, int right, int heightPx, double ratio, const QColor& colour, bool rising)
{
    if (right <= left || heightPx <= 0)
        return;
    painter.save();
    // The clip keeps the diagonal strokes inside the span, so the lines can be drawn past it.
    painter.setClipRect(QRect(left, 0, right - left, heightPx));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, ratio, Qt::SolidLine, Qt::FlatCap));
    const double h = heightPx;
    const double step = kHatchStepPx * ratio;
    // Each stroke spans h across and h down, so it runs at 45°; starting at -h lets strokes that
    // begin left of the span still cross its left part.
    for (double o = -h; o < right - left; o += step) {
        if (rising)
            painter.drawLine(QPointF(left + o, h), QPointF(left + o + h, 0));
        else
            painter.drawLine(QPointF(left + o, 0), QPointF(left + o + h, h));
    }
    painter.restore();
}

void paintNowLine(QPainter& painter, int x, const QSize& bitmap, double ratio, const ChartScene& scene)
{
    // The future shade covers from the now line to the right edge, starting at 0 when the line is
    // left of the pane.
    if (scene.showFuture && x < bitmap.width())
        canvas::fillRectFast(painter, QRect(std::max(0, x), 0, bitmap.width() - std::max(0, x), bitmap.height()),
                             scene.theme.future);
    // The line width is a whole number of device pixels, at least 1, so with antialiasing off the
    // line stays sharp.
    const double width = std::max(1.0, std::floor(ratio));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(dashedPen(scene.replay ? scene.theme.replay : scene.theme.accentText, width, kNowDashPx * ratio,
                             kNowGapPx * ratio));
    // The half-pixel offset puts a one-pixel line on device column x rather than between two
    // columns.
    painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, bitmap.height()));
}

BackdropPrimitive::BackdropPrimitive(const ChartScene& scene, Role role)
    : m_scene(scene)
    , m_role(role)
{
}

void BackdropPrimitive::paint(QPainter& painter, const canvas::PaneGeometry& geometry)
{
    const QSize bitmap = geometry.bitmapSize();
    if (bitmap.isEmpty())
        return;
    const double h = geometry.horizontalPixelRatio;
    const XOfTime xOf = xMapping(m_scene, geometry);
    for (const DeviceSpan& span : closureSpans(m_scene.times, m_scene.closures, xOf, h))
        paintHatch(painter, span.left, span.right, bitmap.height(), h, m_scene.theme.hatch, true);
    // The history hatch runs from the pane's left edge to the edge in the other diagonal direction
    // than closures, and a border line at least one device pixel wide marks the edge.
    if (m_scene.edgeSec) {
        if (const auto s = historyEdgeX(m_scene.times, *m_scene.edgeSec, xOf, h)) {
            paintHatch(painter, 0, *s, bitmap.height(), h, m_scene.theme.hatch, false);
            painter.fillRect(QRect(*s, 0, int(std::max(1.0, std::floor(h))), bitmap.height()),
                             m_scene.theme.borderStrong);
        }
    }
    if (m_role == Role::Price) {
        const double v = geometry.verticalPixelRatio;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        const std::optional<canvas::RasterTarget> target = canvas::RasterTarget::of(painter);
        for (const SceneBand& band : m_scene.bands) {
            // A band is filled only when both its upper and lower series exist and have at least
            // two points.
            if (!band.upper || !band.lower || band.upper->size() < 2 || band.lower->size() < 2)
                continue;
            QPolygonF polygon;
            // Points without an x or with a non-finite y are left out, and the polygon closes over
            // them.
            auto place = [&](const market::SeriesPoint& point) {
                const auto x = geometry.xOfTime(point.time);
                const double y = geometry.yOfValue(point.value);
                if (x && std::isfinite(y))
                    polygon << QPointF(*x * h, y * v);
            };
            // Only the stretch being painted (with one point either side) is filled.
            const auto [upperFrom, upperTo] = visibleStretch(*band.upper, geometry, geometry.paintIndexes());
            // The outline runs forward along the upper edge and back along the lower edge, so the
            // polygon closes around the band; an upper edge with nothing placeable skips the band.
            for (auto it = upperFrom; it != upperTo; ++it)
                place(*it);
            if (polygon.isEmpty())
                continue;
            const auto [lowerFrom, lowerTo] = visibleStretch(*band.lower, geometry, geometry.paintIndexes());
            for (auto it = std::make_reverse_iterator(lowerTo); it != std::make_reverse_iterator(lowerFrom); ++it)
                place(*it);
            // The band alpha is the theme's band alpha scaled by the band's emphasis under the
            // current focus.
            const double alpha = m_scene.theme.bandAlpha * bandEmphasis(emphasisModeOf(band.code, m_scene.focus));
            canvas::fillPolygonFast(painter, target, polygon, withAlpha(band.colour, alpha));
        }
        // The heatmap paints with antialiasing off, and save/restore keeps its painter changes
        // away from the now line that follows.
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (m_heatmap) {
            painter.save();
            m_heatmap->paint(painter, geometry);
            painter.restore();
        }
    }
    // The now line and future shade come last so they lie over the bands and the heatmap.
    if (m_scene.nowSec) {
        if (const auto x = nowLineX(*m_scene.nowSec, xOf, h))
            paintNowLine(painter, *x, bitmap, h, m_scene);
    }
}

CandleOverlayPrimitive::CandleOverlayPrimitive(const ChartScene& scene)
    : m_scene(scene)
{
}

void CandleOverlayPrimitive::paint(QPainter& painter, const canvas::PaneGeometry& geometry)
{
    if (!m_scene.candles || geometry.bitmapSize().isEmpty())
        return;
    paintSyntheticBoxes(painter, geometry);
    paintTriangles(painter, geometry);
}

void CandleOverlayPrimitive::paintSyntheticBoxes(QPainter& painter, const canvas::PaneGeometry& geometry)
{
    const auto visible = visibleTimes(geometry);
    if (m_scene.syntheticTimes.empty() || !visible)
        return;
    const auto [first, last] = *visible;
    const double h = geometry.horizontalPixelRatio;
    const double v = geometry.verticalPixelRatio;
    const canvas::CandleSeries& candles = *m_scene.candles;
    // The candle width comes from the first two candles on this geometry, falling back to 6 like
    // candleWidthPx.
    double f = 6;
    if (candles.size() >= 2) {
        const auto x0 = geometry.xOfTime(candles.timeAt(0));
        const auto x1 = geometry.xOfTime(candles.timeAt(1));
        f = x0 && x1 ? std::max(1.0, *x1 - *x0) : 6;
    }
    // The box is 70% of a candle, at least 1 px: a candle width of 10 gives 7.
    const double p = std::max(1.0, kSyntheticBodyShare * f);
    const double width = std::max(1.0, std::floor(h));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // The outline dash is 2 logical pixels on and 2 off.
    painter.setPen(dashedPen(m_scene.theme.muted, width, 2 * h, 2 * h));
    // The binary search needs syntheticTimes sorted; the loop stops at the first time past the
    // last visible one.
    auto from = std::lower_bound(m_scene.syntheticTimes.begin(), m_scene.syntheticTimes.end(), first);
    for (; from != m_scene.syntheticTimes.end() && *from <= last; ++from) {
        const canvas::CandleRecord* candle = candleAt(candles, *from);
        const auto x = geometry.xOfTime(*from);
        if (!candle || !x)
            continue;
        const double top = geometry.yOfValue(std::max(candle->open, candle->close));
        const double bottom = geometry.yOfValue(std::min(candle->open, candle->close));
        if (!std::isfinite(top) || !std::isfinite(bottom))
            continue;
        // The box is rounded to device pixels and offset half a pixel for crisp one-pixel edges;
        // its height is at least 2 logical pixels, so a candle with open equal to close still
        // shows a box.
        const QRectF box(std::round((*x - p / 2) * h) + 0.5, std::round(top * v) + 0.5, std::round(p * h),
                         std::round(std::max(2.0, bottom - top) * v));
        painter.drawRect(box);
    }
}

void CandleOverlayPrimitive::paintTriangles(QPainter& painter, const canvas::PaneGeometry& geometry)
{
    const auto visible = visibleTimes(geometry);
    if (m_scene.triangles.empty() || !visible)
        return;
    const auto [first, last] = *visible;
    const double h = geometry.horizontalPixelRatio;
    const double v = geometry.verticalPixelRatio;
    // The marker unit height depends on bar spacing, so triangles scale with zoom.
    const double unit = canvas::markerUnitHeight(geometry.timeScale->barSpacing());
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const SignalTriangle& triangle : m_scene.triangles) {
        if (triangle.candle < first || triangle.candle > last)
            continue;
        const canvas::CandleRecord* candle = candleAt(*m_scene.candles, triangle.candle);
        const auto x = geometry.xOfTime(triangle.candle);
        if (!candle || !x)
            continue;
        const double y = geometry.yOfValue(triangle.up ? candle->low : candle->high);
        if (!std::isfinite(y))
            continue;
        // r is the gap from the candle's extreme to this triangle: a margin, plus each inner
        // marker's size in units and another margin; inner factors 1 and 1.3 with a unit of 10
        // give 23 plus three margins.
        double r = canvas::kMarkerMarginPx;
        for (const double inner : triangle.innerFactors)
            r += inner * unit + canvas::kMarkerMarginPx;
        const double half = triangle.size * unit / 2;
        // Screen y grows downward, so up triangles sit below the low and down triangles sit above
        // the high.
        const double centre = triangle.up ? y + r + half : y - r - half;
        const double g = (canvas::oddCeil(triangle.size * unit) - 1) / 2.0;
        const double s = triangle.up ? 1 : -1;
        // s flips the outline so the apex points up for up marks and down for down marks; g, half
        // of oddCeil's size less one, gives the half-width.
        const QPolygonF outline{QPointF(*x * h, (centre - s * g) * v), QPointF((*x + g) * h, (centre + s * g) * v),
                                QPointF((*x - g) * h, (centre + s * g) * v)};
        // The bounds are widened by the pen's reach so a stroke that crosses the painted area is
        // not skipped.
        const double penReach = kTriangleLineShare * h + 2;
        if (!geometry.touches(
                outline.boundingRect().adjusted(-penReach, -penReach, penReach, penReach).toAlignedRect()))
            continue;
        QColor colour = triangle.up ? m_scene.theme.up : m_scene.theme.down;
        if (!triangle.kept)
            colour = withAlpha(colour, kWithdrawnAlpha);
        QPen pen(colour, std::max(1.0, std::round(kTriangleLineShare * h)));
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // Confirmed marks are filled and the others are only outlined.
        painter.setBrush(triangle.confirmed ? QBrush(colour) : QBrush(Qt::NoBrush));
        painter.drawPolygon(outline);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

ForwardLinesPrimitive::ForwardLinesPrimitive(const ChartScene& scene, int pane)
    : m_scene(scene)
    , m_pane(pane)
{
}

void ForwardLinesPrimitive::paint(QPainter& painter, const canvas::PaneGeometry& geometry)
{
    const canvas::IndexSpan span = geometry.visibleIndexes();
    if (m_scene.forwardLines.empty() || span.isEmpty())
        return;
    const double h = geometry.horizontalPixelRatio;
    const double v = geometry.verticalPixelRatio;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    const SceneForwardLine* focused = nullptr;
    // draw paints one forward line through its visible stretch, plus one point either side.
    auto draw = [&](const SceneForwardLine& line) {
        const auto [begin, end] = visibleStretch(*line.points, geometry);
        QPen pen(withAlpha(line.colour, line.alpha), line.width * h);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::FlatCap);
        if (const auto dash = forwardDash(line.dash); !dash.isEmpty()) {
            QVector<qreal> pattern;
            for (const qreal part : dash)
                pattern << part * h / (line.width * h);
            pen.setDashPattern(pattern);
        }
        painter.setPen(pen);
        QPainterPath path;
        // open tells whether the path has a current point; an unplaceable point clears it, so the
        // next point starts a new subpath with moveTo and the gap is not bridged.
        bool open = false;
        for (auto it = begin; it != end; ++it) {
            const auto x = sceneX(m_scene, geometry, it->time);
            const double y = geometry.yOfValue(it->value);
            if (!x || !std::isfinite(y)) {
                open = false;
                continue;
            }
            const QPointF point(*x * h, y * v);
            if (open)
                path.lineTo(point);
            else
                path.moveTo(point);
            open = true;
        }
        painter.drawPath(path);
    };
    for (const SceneForwardLine& line : m_scene.forwardLines) {
        // Only lines on this primitive's pane that have points are drawn.
        if (line.pane != m_pane || !line.points)
            continue;
        if (m_scene.focusedForwardKey == line.key) {
            focused = &line;
            continue;
        }
        draw(line);
    }
    // The focused line is held back in the loop and drawn after the rest, so it sits on top.
    if (focused)
        draw(*focused);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace talvo::drawing
