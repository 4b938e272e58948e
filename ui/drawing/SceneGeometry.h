#pragma once
// Where the scene's decorations fall, in the pane's device pixels: the candle width, the hatched
// spans of market closures, the history edge and the now line. Pure functions over the scene's
// times and an x mapping, so the rules can be checked without painting.

#include "ui/market/MarketRecords.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace talvo::drawing {

// x (logical pixels) of a time, or none when the time has no place on the axis.
using XOfTime = std::function<std::optional<double>(qint64 timeSec)>;

// The width of one candle from the first two times (at least 1), else 6.
double candleWidthPx(std::span<const qint64> times, const XOfTime& xOf);

struct DeviceSpan final {
    int left = 0;  // inclusive
    int right = 0; // exclusive
    bool operator==(const DeviceSpan&) const = default;
};

// The first index whose time is at or after `time`.
int firstIndexAtOrAfter(std::span<const qint64> times, qint64 time);

// The device-pixel spans hatched for the closures; closures outside the times are skipped.
std::vector<DeviceSpan> closureSpans(std::span<const qint64> times, std::span<const market::Closure> closures,
                                     const XOfTime& xOf, double pixelRatio);

// The history edge's x in device pixels, or none when it lies left of the pane or has no place.
std::optional<int> historyEdgeX(std::span<const qint64> times, qint64 edgeSec, const XOfTime& xOf, double pixelRatio);

// The now line's x in device pixels.
std::optional<int> nowLineX(qint64 nowSec, const XOfTime& xOf, double pixelRatio);

} // namespace talvo::drawing
