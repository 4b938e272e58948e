#pragma once
// The zoom state of the chart for one time frame (bar spacing, where the now candle sits, the room
// above the candles), its limits and the defaults per time frame.

#include "ui/market/TimeFrame.h"

namespace talvo::view {

inline constexpr double kMinBarSpacing = 0.5;
inline constexpr double kMaxBarSpacing = 60;
inline constexpr double kMinFutureBars = -100000;
inline constexpr double kMaxFutureBars = 2000;
inline constexpr double kMaxMargin = 0.42;
inline constexpr double kDefaultMargin = 0.08;

struct ChartView {
    // Logical pixels per candle.
    double barSpacing = 6;
    // Candle widths between the now candle and the plot's right edge (negative: now is off the right).
    double futureBars = 0;
    // The price pane's top margin as a share of its height.
    double margin = kDefaultMargin;

    bool operator==(const ChartView&) const = default;
};

// Six decimals, the precision futureBars is kept and stored at.
double roundToSixDecimals(double value);

double clampBarSpacing(double spacing);
double clampFutureBars(double bars);
double clampMargin(double margin);
// Every member within its limits, futureBars rounded to six decimals. Non-finite members take
// `fallback`'s (the defaults when not given).
ChartView clampedView(const ChartView& view, const ChartView& fallback);
ChartView clampedView(const ChartView& view);

ChartView defaultView(market::TimeFrame tf);

// The price scale's margins (shares of the pane height) for a view margin.
struct PriceMargins {
    double top = 0;
    double bottom = 0;

    bool operator==(const PriceMargins&) const = default;
};
PriceMargins priceMarginsFor(double margin);

} // namespace talvo::view
