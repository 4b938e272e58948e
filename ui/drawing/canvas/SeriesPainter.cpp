/*
 * Paints a visible series into a pane in device pixels, with paintSeries dispatching by kind to
 * the candle, histogram or line painter. Each painter walks the series' records that fall on the
 * time scale's times within a span of bar indexes, using forEachRecordIn. It maps bar index and
 * value through PaneGeometry to logical coordinates, then scales them by the pane's horizontal and
 * vertical pixel ratios. Candles and columns are snapped to integer rectangles and filled through
 * fillRectFast, and those outside the paint region are skipped. Lines gather runs of unsnapped
 * points and hand them to strokePolyline.
 */
#include "ui/drawing/canvas/SeriesPainter.h"

#include "ui/drawing/canvas/LineStroker.h"
#include "ui/drawing/canvas/RasterFill.h"
#include "ui/drawing/canvas/VisibleRecords.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace talvo::canvas {

namespace {

int snap(double logical, double ratio)
{
    // Rounds to the nearest device pixel: 10.3 logical at ratio 1.5 is 15.45, which becomes 15.
    return int(std::lround(logical * ratio));
}

void paintCandles(QPainter& painter, const CandleSeries& series, const PaneGeometry& g)
{
    const double h = g.horizontalPixelRatio;
    const double v = g.verticalPixelRatio;
    const BarWidths widths = barWidths(g.timeScale->barSpacing(), h);
    const CandleStyle& style = series.style();
    // A border needs a body more than 2 device pixels wide, or no body colour would show inside
    // it.
    const bool bordered = style.borderVisible && widths.body > 2;
    // The border is one device pixel per whole unit of ratio, and at least 1: ratio 1.5 gives 1,
    // ratio 2 gives 2.
    const int border = std::max(1, int(std::floor(h)));
    const std::optional<RasterTarget> target = RasterTarget::of(painter);
    forEachRecordIn(series.data().records(), g.timeScale->times(), g.paintIndexes(),
                    [&](const CandleRecord& candle, int index) {
                        // The sum is non-finite if any one price is, so this single check skips
                        // whitespace and any candle with a missing price.
                        if (!std::isfinite(candle.open + candle.high + candle.low + candle.close))
                            return;
                        const int centre = snap(g.xOfIndex(index), h);
                        const int high = snap(g.yOfValue(candle.high), v);
                        const int low = snap(g.yOfValue(candle.low), v);
                        const int top = snap(g.yOfValue(std::max(candle.open, candle.close)), v);
                        // Since y grows downward, top comes from the higher of open and close.
                        // bottom is forced at least one pixel below top, so a candle with open ==
                        // close still shows a 1-pixel body.
                        const int bottom = std::max(top + 1, snap(g.yOfValue(std::min(candle.open, candle.close)), v));
                        // The wick gets a height of at least 1, so a candle with high == low still
                        // draws.
                        const QRect wick(centre - widths.wick / 2, high, widths.wick, std::max(1, low - high));
                        const QRect body(centre - widths.body / 2, top, widths.body, bottom - top);
                        // Candles wholly outside the region being painted are dropped before any
                        // colour is looked up.
                        if (!g.touches(wick.united(body)))
                            return;
                        // A bar no wider than its wick is drawn as one stroke in the body colour.
                        if (widths.body <= widths.wick) {
                            fillRectFast(painter, target, wick, series.bodyColour(candle));
                            return;
                        }
                        if (style.wickVisible)
                            fillRectFast(painter, target, wick, series.wickColour(candle));
                        // If the body is too short for the shrunk rectangle (height 2 with border
                        // 1 leaves 0), inner is invalid and the plain body is filled instead.
                        const QRect inner = body.adjusted(border, border, -border, -border);
                        if (bordered && inner.isValid()) {
                            // The whole body is filled in the border colour first, then the inner
                            // part is painted over in the body colour, which leaves a frame.
                            fillRectFast(painter, target, body, series.borderColour(candle));
                            fillRectFast(painter, target, inner, series.bodyColour(candle));
                        } else {
                            fillRectFast(painter, target, body, series.bodyColour(candle));
                        }
                    });
}

void paintHistogram(QPainter& painter, const HistogramSeries& series, const PaneGeometry& g)
{
    const double h = g.horizontalPixelRatio;
    const double v = g.verticalPixelRatio;
    const BarWidths widths = barWidths(g.timeScale->barSpacing(), h);
    // The base row is computed once; each column grows up or down from it.
    const int base = snap(g.yOfValue(series.style().base), v);
    // Columns that land on the same device column (more than one bar per pixel) are drawn once,
    // as their union, so translucent colours do not pile up.
    QRect pending;
    QColor pendingColour;
    const std::optional<RasterTarget> target = RasterTarget::of(painter);
    const auto flush = [&] {
        if (!pending.isNull() && g.touches(pending))
            fillRectFast(painter, target, pending, pendingColour);
    };
    forEachRecordIn(
        series.data().records(), g.timeScale->times(), g.paintIndexes(), [&](const HistogramRecord& column, int index) {
            if (!std::isfinite(column.value))
                return;
            const int centre = snap(g.xOfIndex(index), h);
            const int y = snap(g.yOfValue(column.value), v);
            // The height is at least 1, so a value equal to the base still shows as a one-pixel
            // line.
            const QRect rect(centre - widths.body / 2, std::min(y, base), widths.body, std::max(1, std::abs(base - y)));
            const QColor colour = column.colour == 0 ? series.style().colour : QColor::fromRgba(column.colour);
            // Records arrive in index order, so a matching left edge means this column snapped
            // onto the same device column as the previous one. This happens, for example, at a bar
            // spacing of 0.3 logical pixels and ratio 1.
            if (!pending.isNull() && rect.left() == pending.left()) {
                // A column taller than everything merged so far sets the colour of the merged
                // rectangle.
                if (rect.height() > pending.height())
                    pendingColour = colour;
                pending = pending.united(rect);
                return;
            }
            // A new device column: the previous group is painted and a new one starts.
            flush();
            pending = rect;
            pendingColour = colour;
        });
    // The last group is painted after the walk.
    flush();
}

void paintLine(QPainter& painter, const LineSeries& series, const PaneGeometry& g)
{
    const double h = g.horizontalPixelRatio;
    const double v = g.verticalPixelRatio;
    const LineStyle& style = series.style();
    // The width is rounded to whole device pixels, with a minimum of 1: 1.5 logical at ratio 1.5
    // is 2.25, which becomes 2.
    const double widthPx = std::max(1.0, std::round(style.widthPx * h));
    painter.setRenderHint(QPainter::Antialiasing, true);
    std::vector<QPointF> run;
    const auto flush = [&] {
        strokePolyline(painter, run, style.colour, widthPx, style.dash, g.paintRegion);
        run.clear();
    };
    // Dashed and wide lines are walked from their first visible point, so that the dashes and the
    // stroke groups (see strokePolyline) fall where a full paint puts them.
    const IndexSpan span = style.dash == LineDash::Solid && widthPx <= 1 ? g.paintIndexes() : g.visibleIndexes();
    forEachRecordIn(series.data().records(), g.timeScale->times(), span, [&](const LineRecord& point, int index) {
        // A non-finite value breaks the line: the run so far is stroked, and the next finite point
        // starts a new one.
        if (!std::isfinite(point.value)) {
            flush();
            return;
        }
        // Points stay fractional in device pixels, since the stroke is antialiased.
        run.emplace_back(g.xOfIndex(index) * h, g.yOfValue(point.value) * v);
    });
    flush();
    // Antialiasing is switched off again so that later fills with this painter stay pixel-sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

BarWidths barWidths(double barSpacing, double pixelRatio)
{
    BarWidths widths;
    // The wick is one device pixel per whole unit of ratio, and at least 1.
    widths.wick = std::max(1, int(std::floor(pixelRatio)));
    widths.body = std::max(1, int(std::floor(barSpacing * kCandleBodyShare * pixelRatio)));
    // Same parity as the wick keeps the wick centred on the body.
    if (widths.body > widths.wick && (widths.body - widths.wick) % 2 != 0)
        --widths.body;
    return widths;
}

QPen dashedPen(const QColor& colour, double widthPx, LineDash dash)
{
    QPen pen(colour, widthPx);
    // Flat caps stop each stroke and dash at its endpoint instead of extending past it.
    pen.setCapStyle(Qt::FlatCap);
    const std::vector<double> pattern = dashPattern(dash);
    // An empty pattern leaves the pen solid.
    if (!pattern.empty())
        pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
    return pen;
}

void paintSeries(QPainter& painter, const Series& series, const PaneGeometry& geometry)
{
    // A hidden series paints nothing.
    if (!series.options().visible)
        return;
    switch (series.kind()) {
    // The static casts rely on kind() matching the class; each concrete constructor passes its own
    // SeriesKind.
    case SeriesKind::Candlestick: paintCandles(painter, static_cast<const CandleSeries&>(series), geometry); break;
    case SeriesKind::Histogram: paintHistogram(painter, static_cast<const HistogramSeries&>(series), geometry); break;
    case SeriesKind::Line: paintLine(painter, static_cast<const LineSeries&>(series), geometry); break;
    }
}

} // namespace talvo::canvas
