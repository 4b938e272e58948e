/*
 * Sizes and paints the depth bars of one merged column. paintDepthBars derives a scale from the
 * column's positive quantities and the longest bar from the pixel ratio and pane width. paintSide
 * then draws each positive row lying on the given edges as a right-aligned bar in a faded side
 * colour.
 */
#include "ui/drawing/heatmap/DepthBars.h"

#include "ui/drawing/canvas/RasterFill.h"
#include "ui/drawing/heatmap/HeatScale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace talvo::heatmap {

namespace {

constexpr double kBarAlpha = 0.55;
constexpr double kLongestBarPx = 120;

QColor barColour(const QColor& colour)
{
    QColor faded = colour;
    // Multiplies the colour's own alpha rather than replacing it.
    faded.setAlphaF(float(colour.alphaF() * kBarAlpha));
    return faded;
}

void paintSide(QPainter& painter, const MergedColumn& column, const std::vector<double>& quantities,
               const RowEdges& edges, const QColor& colour, double scale, double longestPx, const DepthBarStyle& style)
{
    const qint64 low = std::max(column.row, edges.first);
    // The top of row k is edge k + 1, so the last usable row is one below the last edge.
    const qint64 high = std::min(column.row + qint64(quantities.size()) - 1, edges.last() - 1);
    for (qint64 k = low; k <= high; ++k) {
        const double quantity = quantities[std::size_t(k - column.row)];
        if (!(quantity > 0))
            continue;
        const int top = std::max(edges.at(k + 1), 0);
        // The bottom is pushed at least one pixel below the top so rows thinner than a pixel still
        // show, and is then clipped to the pane.
        const int bottom = std::min(std::max(edges.at(k), edges.at(k + 1) + 1), style.paneHeightPx);
        if (bottom <= top)
            continue;
        const int length = depthBarLengthPx(quantity, scale, longestPx);
        canvas::fillRectFast(painter, QRect(style.paneWidthPx - length, top, length, bottom - top), colour);
    }
}

} // namespace

double depthScaleOf(const MergedColumn& column, std::vector<double>& samples)
{
    samples.clear();
    const auto isPositive = [](double quantity) { return quantity > 0; };
    // position counts positive quantities only, bids first and then asks, and every stride-th one
    // is sampled, so both sides feed one shared sample set.
    const std::size_t stride =
        sampleStride(std::size_t(std::count_if(column.bid.begin(), column.bid.end(), isPositive) +
                                 std::count_if(column.ask.begin(), column.ask.end(), isPositive)));
    std::size_t position = 0;
    for (const std::vector<double>* side : {&column.bid, &column.ask}) {
        for (const double quantity : *side) {
            if (quantity > 0) {
                if (position % stride == 0)
                    samples.push_back(quantity);
                ++position;
            }
        }
    }
    return percentile98(samples);
}

double longestDepthBarPx(double horizontalPixelRatio, int paneWidthPx)
{
    // Example: ratio 2 and pane width 800 give min(240, 200) = 200.
    return std::min(kLongestBarPx * horizontalPixelRatio, 0.25 * paneWidthPx);
}

int depthBarLengthPx(double quantity, double scale, double longestPx)
{
    // Example with scale 100 and longest 200: quantity 50 gives 100, 300 is capped at 200, and a
    // tiny quantity still gets 1.
    return std::max(1, int(std::lround(std::min(1.0, quantity / scale) * longestPx)));
}

void paintDepthBars(QPainter& painter, const MergedColumn& column, const RowEdges& edges, const DepthBarStyle& style,
                    std::vector<double>& samples)
{
    const double scale = depthScaleOf(column, samples);
    // The negated comparison also rejects a NaN scale.
    if (!(scale > 0))
        return;
    const double longestPx = longestDepthBarPx(style.horizontalPixelRatio, style.paneWidthPx);
    paintSide(painter, column, column.bid, edges, barColour(style.up), scale, longestPx, style);
    paintSide(painter, column, column.ask, edges, barColour(style.down), scale, longestPx, style);
}

} // namespace talvo::heatmap
