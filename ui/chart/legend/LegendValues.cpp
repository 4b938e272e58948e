/*
 * Reads legend values from the chart store. Binary searches over time-sorted series and bars pick
 * the point at or before, or exactly at, a hover time; without a hover time the newest value is
 * used. Signal marks are scanned for the latest one that is kept and not past the hovered candle's
 * end. The remaining helpers turn a mark into a glyph and a colour, and a value into localised
 * text.
 */
#include "ui/chart/legend/LegendValues.h"

#include "ui/i18n/Numbers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace talvo::legend {

namespace {

// The first point after `timeSec` in a series sorted by time.
market::Series::const_iterator firstAfter(const market::Series& line, qint64 timeSec)
{
    // upper_bound gives the first point whose time is greater than timeSec; with times 10, 20, 30
    // and timeSec 20 it is the point at 30.
    return std::upper_bound(line.begin(), line.end(), timeSec,
                            [](qint64 t, const market::SeriesPoint& point) { return t < point.time; });
}

} // namespace

std::optional<double> valueAtOrBefore(const market::Series& line, qint64 timeSec)
{
    const auto after = firstAfter(line, timeSec);
    // The line is empty or every point is later than timeSec.
    if (after == line.begin())
        return std::nullopt;
    return std::prev(after)->value;
}

std::optional<double> valueAt(const market::Series& line, qint64 timeSec)
{
    const auto after = firstAfter(line, timeSec);
    // The point before `after` is the last at or before timeSec, and it must match exactly; with
    // times 10 and 30, timeSec 20 finds the point at 10 and yields nothing.
    if (after == line.begin() || std::prev(after)->time != timeSec)
        return std::nullopt;
    return std::prev(after)->value;
}

std::optional<double> legendValue(const market::ChartStore& store, const QString& code, std::optional<qint64> hoverSec)
{
    const auto found = store.ind.find(code);
    if (found == store.ind.end())
        return std::nullopt;
    if (hoverSec)
        return valueAtOrBefore(found->second.line, *hoverSec);
    return found->second.last;
}

std::optional<market::SignalMark> latestMark(const market::ChartStore& store, const QString& code,
                                             std::optional<qint64> hoverSec, qint64 tfSec, bool withdrawn)
{
    const auto found = store.ind.find(code);
    if (found == store.ind.end())
        return std::nullopt;
    std::optional<market::SignalMark> latest;
    // The hovered candle spans hoverSec to hoverSec + tfSec - 1; with hoverSec 3600 and tfSec
    // 3600, a mark at 7199 counts and one at 7200 does not.
    const std::optional<qint64> endSec = hoverSec ? std::optional<qint64>(*hoverSec + tfSec - 1) : std::nullopt;
    for (const market::SignalMark& mark : found->second.marks) {
        if (!mark.kept && !withdrawn)
            continue;
        if (endSec && mark.time > *endSec)
            continue;
        // With >=, the later of two marks with the same time wins.
        if (!latest || mark.time >= latest->time)
            latest = mark;
    }
    return latest;
}

std::optional<market::Bar> headBar(const market::ChartStore& store, const std::optional<market::FormingBar>& forming,
                                   std::optional<qint64> hoverSec)
{
    if (!hoverSec) {
        if (forming)
            return forming->bar;
        if (store.bars.empty())
            return std::nullopt;
        return store.bars.back();
    }
    if (forming && forming->bar.time == *hoverSec)
        return forming->bar;
    // Bars are searched as sorted by time, and only an exact time match is returned.
    const auto found = std::lower_bound(store.bars.begin(), store.bars.end(), *hoverSec,
                                        [](const market::Bar& bar, qint64 t) { return bar.time < t; });
    if (found == store.bars.end() || found->time != *hoverSec)
        return std::nullopt;
    return *found;
}

QString markGlyph(const market::SignalMark& mark, bool triangles)
{
    const bool hollow = triangles && !mark.confirmed;
    if (mark.dir > 0)
        return hollow ? QStringLiteral("△") : QStringLiteral("▲");
    return hollow ? QStringLiteral("▽") : QStringLiteral("▼");
}

QColor markColour(const market::SignalMark& mark, const indicators::ChartIndicator& indicator, const QColor& up,
                  const QColor& down)
{
    if (indicator.signalOnly || indicator.triangles)
        return mark.dir > 0 ? up : down;
    return indicator.colour;
}

QString indicatorNumber(std::optional<double> value, const indicators::ChartIndicator& indicator)
{
    // NaN and infinite values also show as the dash.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("—");
    // Bounded indicators always get one decimal; other precisions are clamped to 0 through 12.
    return i18n::localDecimals(*value, indicator.bounded ? 1 : std::clamp(indicator.precision, 0, 12));
}

} // namespace talvo::legend
