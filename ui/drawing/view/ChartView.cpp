/*
 * Keeps chart view values within their limits. Each clamp sends a non-finite input to a fixed
 * fallback instead of clamping it: the minimum spacing, zero future bars or the default margin.
 * clampedView first swaps non-finite members for the fallback view's, so a clamp's own fallback
 * applies only when both values are non-finite.
 */
#include "ui/drawing/view/ChartView.h"

#include <algorithm>
#include <cmath>

namespace talvo::view {
namespace {

double clampFinite(double value, double low, double high, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

} // namespace

double roundToSixDecimals(double value)
{
    if (!std::isfinite(value))
        return value;
    const double rounded = std::round(value * 1e6) / 1e6;
    return rounded == 0 ? 0.0 : rounded; // no negative zero in storage
}

double clampBarSpacing(double spacing)
{
    return clampFinite(spacing, kMinBarSpacing, kMaxBarSpacing, kMinBarSpacing);
}

double clampFutureBars(double bars)
{
    return roundToSixDecimals(clampFinite(bars, kMinFutureBars, kMaxFutureBars, 0));
}

double clampMargin(double margin)
{
    return clampFinite(margin, 0, kMaxMargin, kDefaultMargin);
}

ChartView clampedView(const ChartView& view, const ChartView& fallback)
{
    const auto pick = [](double value, double other) { return std::isfinite(value) ? value : other; };
    return {clampBarSpacing(pick(view.barSpacing, fallback.barSpacing)),
            clampFutureBars(pick(view.futureBars, fallback.futureBars)),
            clampMargin(pick(view.margin, fallback.margin))};
}

ChartView clampedView(const ChartView& view)
{
    return clampedView(view, ChartView{});
}

ChartView defaultView(market::TimeFrame tf)
{
    switch (tf) {
    case market::TimeFrame::M1: return {5, 44, kDefaultMargin};
    case market::TimeFrame::M5: return {4, 56, kDefaultMargin};
    case market::TimeFrame::M15: return {5, 44, kDefaultMargin};
    case market::TimeFrame::M30: return {6, 36, kDefaultMargin};
    case market::TimeFrame::H1: return {7, 30, kDefaultMargin};
    case market::TimeFrame::H4: return {8, 20, kDefaultMargin};
    case market::TimeFrame::H12: return {9, 16, kDefaultMargin};
    case market::TimeFrame::D1: return {10, 14, kDefaultMargin};
    }
    // Reached only for a value outside the listed time frames, and it repeats the M1 default.
    return {5, 44, kDefaultMargin};
}

PriceMargins priceMarginsFor(double margin)
{
    const double top = clampMargin(margin);
    // The bottom margin is top + 0.08, but the two together never exceed 0.9. Margin 0.08 gives
    // {0.08, 0.16}; margin 0.42 gives {0.42, 0.48}, since 0.9 − 0.42 is below 0.50.
    return {top, std::min(0.9 - top, top + 0.08)};
}

} // namespace talvo::view
