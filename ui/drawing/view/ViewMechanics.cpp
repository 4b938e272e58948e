/*
 * Converts between a ChartView and the canvas time scale's spacing and right offset. The now index
 * and the scale's last index serve as anchors. rightOffsetFor and currentViewOf are inverses:
 * offset = now + futureBars − base, and futureBars = base + offset − now. The band helpers size
 * futureBars from a share of the plot width, and the appliers read or write these values on a
 * canvas model.
 */
#include "ui/drawing/view/ViewMechanics.h"

#include "ui/drawing/canvas/ChartCanvas.h"

#include <algorithm>
#include <cmath>

namespace talvo::view {
namespace {

// The width plotWidthFor assumes for the price axis until the time axis reports its own.
constexpr double kPriceAxisWidthPx = 78;
constexpr double kMinBandShare = 0.1;
constexpr double kMaxBandShare = 0.4;
// needsHistory is true once the range starts fewer than this many bars from index 0.
constexpr double kHistoryReserveBars = 15;

} // namespace

std::optional<int> nowIndexOf(const canvas::TimeScale& scale, canvas::TimeSec nowSec)
{
    if (scale.pointCount() == 0)
        return std::nullopt;
    // Clamping to the last point covers a now time past every point on the axis.
    const int after = std::min(scale.lowerBound(nowSec), scale.pointCount() - 1);
    if (after == 0)
        return 0;
    const canvas::TimeSec later = *scale.timeAt(after);
    const canvas::TimeSec earlier = *scale.timeAt(after - 1);
    // Ties go to the later point. Example: times 100 and 160 with now at 130 give 30 < 30, which
    // is false, so the index of 160 is chosen.
    return nowSec - earlier < later - nowSec ? after - 1 : after;
}

std::optional<double> baseIndexOf(const canvas::TimeScale& scale)
{
    return scale.pointCount() == 0 ? std::nullopt : std::optional<double>(scale.baseIndex());
}

std::optional<double> rightOffsetFor(const ChartView& view, std::optional<int> nowIndex,
                                     std::optional<double> baseIndex)
{
    if (!nowIndex || !baseIndex)
        return std::nullopt;
    // Example: now at 95, futureBars 5 and base 99 give an offset of 1.
    return *nowIndex + view.futureBars - *baseIndex;
}

std::optional<ChartView> currentViewOf(double barSpacing, double rightOffset, double margin,
                                       std::optional<int> nowIndex, std::optional<double> baseIndex)
{
    if (!nowIndex || !baseIndex)
        return std::nullopt;
    // The same relation solved for futureBars: base 99, offset 1 and now 95 give 5.
    return ChartView{barSpacing, roundToSixDecimals(*baseIndex + rightOffset - *nowIndex), margin};
}

double plotWidthFor(double timeAxisWidthPx, double hostWidthPx)
{
    return timeAxisWidthPx > 0 ? timeAxisWidthPx : std::max(0.0, hostWidthPx - kPriceAxisWidthPx);
}

std::optional<ChartView> withFutureBand(const ChartView& view, std::optional<double> bandShare, double plotWidthPx)
{
    if (!bandShare || !std::isfinite(*bandShare))
        return view;
    // The negated comparisons also catch NaN, which leaves the band pending.
    if (!(plotWidthPx > 0) || !(view.barSpacing > 0))
        return std::nullopt;
    ChartView banded = view;
    // Example: a share of 0.2 on a 1000 px plot with 10 px bars asks for 20 future bars before
    // clamping.
    banded.futureBars = clampFutureBars(*bandShare * plotWidthPx / view.barSpacing);
    return banded;
}

std::optional<ChartView> zoomToNowView(const std::optional<ChartView>& current, std::optional<double> futureBand,
                                       int futureTimes, const ChartView& defaultView, double plotWidthPx)
{
    if (!current || !(plotWidthPx > 0))
        return std::nullopt;
    // Example: 10 bars × 8 px on an 800 px plot is a share of 0.1; this is used only without a
    // finite band.
    double share = defaultView.futureBars * defaultView.barSpacing / plotWidthPx;
    if (futureBand && std::isfinite(*futureBand))
        share = *futureBand;
    else
        share = std::clamp(share, kMinBandShare, kMaxBandShare);
    const double futurePx = share * plotWidthPx;
    // Spacing is set so that futureTimes candles fill the band, and futureBars come from the
    // clamped spacing, so the band stays filled even when clamping changed it.
    const double spacing = futureTimes > 0 ? clampBarSpacing(futurePx / futureTimes) : current->barSpacing;
    return ChartView{spacing, clampFutureBars(futurePx / spacing), current->margin};
}

bool needsHistory(canvas::LogicalRange range)
{
    return range.from < kHistoryReserveBars;
}

bool nowOnScreen(canvas::LogicalRange range, std::optional<int> nowIndex)
{
    return nowIndex && *nowIndex >= range.from && *nowIndex <= range.to;
}

void applyMargin(canvas::ChartCanvas& canvas, double margin)
{
    const PriceMargins margins = priceMarginsFor(margin);
    // With no pane there is no price scale to set.
    if (canvas.model().paneCount() > 0)
        canvas.model().priceScale(0).setMargins(margins.top, margins.bottom);
}

void applyView(canvas::ChartCanvas& canvas, const ChartView& view, std::optional<int> nowIndex)
{
    applyMargin(canvas, view.margin);
    canvas.setBarSpacing(view.barSpacing);
    // While an index is unknown, only margin and spacing change.
    if (const auto offset = rightOffsetFor(view, nowIndex, baseIndexOf(canvas.model().timeScale())))
        canvas.setRightOffset(*offset);
}

std::optional<ChartView> currentViewOf(const canvas::ChartCanvas& canvas, std::optional<int> nowIndex)
{
    const canvas::ChartModel& model = canvas.model();
    if (model.paneCount() == 0)
        return std::nullopt;
    const canvas::TimeScale& scale = model.timeScale();
    // Pane 0's top margin is read back as the view's margin.
    return currentViewOf(scale.barSpacing(), scale.rightOffset(), model.pane(0).priceScale.topMargin(), nowIndex,
                         baseIndexOf(scale));
}

} // namespace talvo::view
