/*
 * Computes the pixel rectangles of the canvas from the widget size and per-pane height weights,
 * and finds which region a point falls in. computeLayout fills a CanvasLayout whose pane
 * rectangles cover only the plot width. priceAxis and paneRow build the axis strip and the full
 * row from a pane rectangle plus priceAxisWidth, so both need panes and priceAxisWidth from the
 * same computeLayout call.
 */
#include "ui/drawing/canvas/CanvasLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace talvo::canvas {

QRect CanvasLayout::priceAxis(int pane) const
{
    // at() throws std::out_of_range for a pane index outside the laid-out panes.
    const QRect& plot = panes.at(std::size_t(pane));
    // The axis starts one pixel past the plot, since QRect::right() is left + width - 1.
    return {plot.right() + 1, plot.top(), priceAxisWidth, plot.height()};
}

QRect CanvasLayout::paneRow(int pane) const
{
    const QRect& plot = panes.at(std::size_t(pane));
    return {plot.left(), plot.top(), plot.width() + priceAxisWidth, plot.height()};
}

CanvasRegion CanvasLayout::regionAt(QPoint point, int* pane) const
{
    // The index is written only when the caller passed a pointer.
    const auto report = [pane](CanvasRegion region, int index) {
        if (pane)
            *pane = index;
        return region;
    };
    // For a pane or price-axis hit the reported index is the pane; for a separator hit it is the
    // separator's own index, separator i lying below pane i.
    for (int i = 0; i < int(panes.size()); ++i) {
        if (panes[std::size_t(i)].contains(point))
            return report(CanvasRegion::Pane, i);
        if (priceAxis(i).contains(point))
            return report(CanvasRegion::PriceAxis, i);
    }
    for (int i = 0; i < int(separators.size()); ++i) {
        if (separators[std::size_t(i)].contains(point))
            return report(CanvasRegion::Separator, i);
    }
    // The time axis and an empty spot both report -1.
    if (timeAxis.contains(point))
        return report(CanvasRegion::TimeAxis, -1);
    return report(CanvasRegion::None, -1);
}

CanvasLayout computeLayout(QSize size, const std::vector<double>& heightWeights, int priceAxisWidth, int timeAxisHeight,
                           int separatorPx)
{
    CanvasLayout layout;
    layout.size = size;
    // Clamped to [0, widget width], so the plot width cannot go negative; a 50 px wide widget with
    // a 78 px axis gets a 50 px axis and a 0 px plot.
    layout.priceAxisWidth = std::clamp(priceAxisWidth, 0, std::max(0, size.width()));
    layout.plotWidth = std::max(0, size.width() - layout.priceAxisWidth);
    const int paneCount = int(heightWeights.size());
    // Panes share everything above the time axis; a widget shorter than the time axis gives 0 here
    // and no pane height.
    const int timeAxisTop = std::max(0, size.height() - timeAxisHeight);
    layout.timeAxis = QRect(0, timeAxisTop, layout.plotWidth, std::min(timeAxisHeight, size.height()));
    // With no weights there are no panes or separators, only the time axis.
    if (paneCount == 0)
        return layout;

    // Separator pixels come off first and the rest is shared by weight.
    const int available = std::max(0, timeAxisTop - separatorPx * (paneCount - 1));
    // Negative weights count as zero; if all are zero the total is 0 and each pane gets an equal
    // share.
    const double total = std::accumulate(heightWeights.begin(), heightWeights.end(), 0.0,
                                         [](double sum, double w) { return sum + std::max(0.0, w); });
    double cumulative = 0;
    int top = 0;
    int previousEdge = 0;
    for (int i = 0; i < paneCount; ++i) {
        const double weight = std::max(0.0, heightWeights[std::size_t(i)]);
        cumulative += total > 0 ? weight / total : 1.0 / paneCount;
        // Rounding the running edge (not each height) makes the heights add up exactly.
        const int edge = i == paneCount - 1 ? available : int(std::lround(cumulative * available));
        // Example: weights {2, 1} and 299 px give edges 199 and 299 (the last is forced to
        // available), so heights 199 and 100 add up to 299.
        const int height = std::max(0, edge - previousEdge);
        layout.panes.emplace_back(0, top, layout.plotWidth, height);
        top += height;
        previousEdge = edge;
        if (i < paneCount - 1) {
            // Separators span the whole widget width, under the price axis too, while panes cover
            // only the plot width.
            layout.separators.emplace_back(0, top, size.width(), separatorPx);
            top += separatorPx;
        }
    }
    return layout;
}

} // namespace talvo::canvas
