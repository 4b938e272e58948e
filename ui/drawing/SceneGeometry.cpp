/*
 * Works out where decorations fall, from ascending candle times and an x mapping, turning logical
 * x into device pixels by rounding x times the pixel ratio. candleWidthPx gives the unit that
 * widens closure spans by half a candle on each side and moves the history edge half a candle
 * left. firstIndexAtOrAfter finds candles by binary search, so the times must be sorted.
 */
#include "ui/drawing/SceneGeometry.h"

#include <algorithm>
#include <cmath>

namespace talvo::drawing {

namespace {
constexpr double kFallbackCandleWidthPx = 6;
constexpr double kMinClosureStripPx = 3;
constexpr double kClosureStripShare = 0.6;
} // namespace

double candleWidthPx(std::span<const qint64> times, const XOfTime& xOf)
{
    if (times.size() < 2)
        return kFallbackCandleWidthPx;
    const auto first = xOf(times[0]);
    const auto second = xOf(times[1]);
    if (!first || !second)
        return kFallbackCandleWidthPx;
    // The width is the gap between the first two candles, never below 1 so a cramped axis still
    // gives a visible unit.
    return std::max(1.0, *second - *first);
}

int firstIndexAtOrAfter(std::span<const qint64> times, qint64 time)
{
    return int(std::lower_bound(times.begin(), times.end(), time) - times.begin());
}

std::vector<DeviceSpan> closureSpans(std::span<const qint64> times, std::span<const market::Closure> closures,
                                     const XOfTime& xOf, double pixelRatio)
{
    std::vector<DeviceSpan> spans;
    if (closures.empty() || times.size() < 2)
        return spans;
    const double unit = candleWidthPx(times, xOf);
    const int count = int(times.size());
    for (const market::Closure& closure : closures) {
        // a is the first candle at or after `from` and b the last before `to`, so `to` is
        // exclusive; with times 10,20,30,40 a closure 15–35 gives a=1, b=2 (candles 20 and 30),
        // while 21–29 gives a=2, b=1 and takes the gap branch.
        const int a = firstIndexAtOrAfter(times, closure.from);
        const int b = firstIndexAtOrAfter(times, closure.to) - 1;
        double left = 0;
        double right = 0;
        if (a <= b) {
            const auto xa = xOf(times[std::size_t(a)]);
            const auto xb = xOf(times[std::size_t(b)]);
            if (!xa || !xb)
                continue;
            left = *xa - unit / 2;
            right = *xb + unit / 2;
        } else {
            // No candle inside: a thin strip between the candles either side of the gap.
            if (a <= 0 || a >= count)
                continue;
            // Reached only when a candle exists on both sides of the gap; a closure before the
            // first or after the last time is skipped.
            const auto before = xOf(times[std::size_t(a - 1)]);
            const auto after = xOf(times[std::size_t(a)]);
            if (!before || !after)
                continue;
            // The strip is 60% of a candle but at least 3 px: a unit of 10 gives 6, a unit of 4
            // gives 3.
            const double width = std::max(kMinClosureStripPx, kClosureStripShare * unit);
            const double centre = (*before + *after) / 2;
            left = centre - width / 2;
            right = centre + width / 2;
        }
        // Spans wholly left of the pane are dropped; a span cut by the left edge keeps its
        // negative left.
        if (right < 0)
            continue;
        const int l = int(std::lround(left * pixelRatio));
        const int r = int(std::lround(right * pixelRatio));
        // Rounding can shrink a narrow span to no width, which is then not pushed.
        if (r > l)
            spans.push_back({l, r});
    }
    return spans;
}

std::optional<int> historyEdgeX(std::span<const qint64> times, qint64 edgeSec, const XOfTime& xOf, double pixelRatio)
{
    const auto x = xOf(edgeSec);
    if (!x)
        return std::nullopt;
    // The edge is drawn at the left side of its candle; a negative device x lies left of the pane,
    // so none is returned.
    const int s = int(std::lround((*x - candleWidthPx(times, xOf) / 2) * pixelRatio));
    if (s < 0)
        return std::nullopt;
    return s;
}

std::optional<int> nowLineX(qint64 nowSec, const XOfTime& xOf, double pixelRatio)
{
    const auto x = xOf(nowSec);
    if (!x)
        return std::nullopt;
    return int(std::lround(*x * pixelRatio));
}

} // namespace talvo::drawing
