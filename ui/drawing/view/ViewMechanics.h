#pragma once
// The chart view against the canvas time scale: where the now candle sits, the view the user is
// looking at, the future band and zoom to now. Pure functions, plus thin appliers to a ChartCanvas.

#include "ui/drawing/canvas/TimeScale.h"
#include "ui/drawing/view/ChartView.h"

#include <optional>

namespace talvo::canvas {
class ChartCanvas;
}

namespace talvo::view {

// The index of the time nearest to `nowSec` (the later one on a tie); none on an empty scale.
std::optional<int> nowIndexOf(const canvas::TimeScale& scale, canvas::TimeSec nowSec);
// The index of the last point on the axis (future points included); none on an empty scale.
std::optional<double> baseIndexOf(const canvas::TimeScale& scale);

// The scroll (right offset) that puts the now candle futureBars from the right edge.
std::optional<double> rightOffsetFor(const ChartView& view, std::optional<int> nowIndex,
                                     std::optional<double> baseIndex);
// The view on screen; none while an index is unknown.
std::optional<ChartView> currentViewOf(double barSpacing, double rightOffset, double margin,
                                       std::optional<int> nowIndex, std::optional<double> baseIndex);

// The plot width: the time axis width, or the host width less the price axis when the axis has none yet.
double plotWidthFor(double timeAxisWidthPx, double hostWidthPx);

// A pending view with the future band resolved: futureBars fill `bandShare` of the plot. Without a
// band the view stands as it is; none (still pending) while the plot has no width.
std::optional<ChartView> withFutureBand(const ChartView& view, std::optional<double> bandShare, double plotWidthPx);

// The view of the zoom-to-now button: the future candles fill the band (`futureBand`, or the
// default view's share of the plot clamped to 0.1 … 0.4), the margin is kept. None without a
// current view or plot width.
std::optional<ChartView> zoomToNowView(const std::optional<ChartView>& current, std::optional<double> futureBand,
                                       int futureTimes, const ChartView& defaultView, double plotWidthPx);

// The visible range starts close enough to the oldest candle to load older history.
bool needsHistory(canvas::LogicalRange range);
bool nowOnScreen(canvas::LogicalRange range, std::optional<int> nowIndex);

// Appliers: the price pane's margins, the spacing and (when the indexes are known) the scroll.
void applyMargin(canvas::ChartCanvas& canvas, double margin);
void applyView(canvas::ChartCanvas& canvas, const ChartView& view, std::optional<int> nowIndex);
std::optional<ChartView> currentViewOf(const canvas::ChartCanvas& canvas, std::optional<int> nowIndex);

} // namespace talvo::view
