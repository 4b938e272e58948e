/*
 * Maps heatmap prices and column times onto a pane's device pixels. rowEdgesFor turns a step into
 * the rounded device y values of the price multiples k × step spanning the visible prices.
 * placeColumns gives each heat column in the visible time span a slot index derived from its x.
 * Both return none, or an empty placement, when the geometry yields no usable positions.
 */
#include "ui/drawing/heatmap/HeatGeometry.h"

#include <algorithm>
#include <cmath>

namespace talvo::heatmap {

namespace {

// Device rows far outside any pane are clamped so they stay integers.
constexpr double kFarRows = 1 << 24;
// A step this much finer than a pixel would need more edges than any pane has rows.
constexpr double kMaxEdges = 1 << 22;

qint64 secondsOf(qint64 ms)
{
    // Floor division of milliseconds: −1500 gives −2 and −1000 gives −1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace

std::optional<double> pricePerDevicePixel(const canvas::PaneGeometry& geometry)
{
    const int heightPx = geometry.bitmapSize().height();
    if (heightPx <= 0 || !geometry.priceScale)
        return std::nullopt;
    const double top = geometry.valueOfY(0);
    const double bottom = geometry.valueOfY(geometry.height());
    // Example: 110 at the top and 100 at the bottom over 200 device rows give 0.05 per pixel.
    const double perPixel = std::abs(top - bottom) / heightPx;
    if (!(perPixel > 0) || !std::isfinite(perPixel))
        return std::nullopt;
    return perPixel;
}

std::optional<RowEdges> rowEdgesFor(double step, double minPrice, double maxPrice, const canvas::PaneGeometry& geometry)
{
    if (!(step > 0) || !std::isfinite(minPrice) || !std::isfinite(maxPrice))
        return std::nullopt;
    // Example: step 0.5, min 100.2 and max 101.1 give first 199 and last 205, which is seven
    // edges.
    const double first = std::floor(minPrice / step) - 1;
    const double last = std::ceil(maxPrice / step) + 2;
    if (!std::isfinite(first) || !std::isfinite(last) || last - first > kMaxEdges)
        return std::nullopt;
    RowEdges edges;
    edges.step = step;
    edges.first = qint64(first);
    edges.y.reserve(std::size_t(last - first + 1));
    const double ratio = geometry.verticalPixelRatio;
    for (qint64 k = edges.first; k <= qint64(last); ++k) {
        const double y = geometry.yOfValue(double(k) * step) * ratio;
        if (!std::isfinite(y))
            return std::nullopt;
        // Logical y is scaled to device pixels, then clamped to ±2^24 before rounding so the int
        // conversion stays in range.
        edges.y.push_back(int(std::lround(std::clamp(y, -kFarRows, kFarRows))));
    }
    return edges;
}

ColumnPlacement placeColumns(const std::vector<market::HeatColumn>& layer, const canvas::PaneGeometry& geometry)
{
    ColumnPlacement placement;
    const canvas::IndexSpan visible = geometry.visibleIndexes();
    const double spacing = geometry.timeScale ? geometry.timeScale->barSpacing() : 0;
    if (visible.isEmpty() || !(spacing > 0))
        return placement;
    const auto firstTime = geometry.timeScale->timeAt(visible.first);
    const auto lastTime = geometry.timeScale->timeAt(visible.last);
    if (!firstTime || !lastTime)
        return placement;
    const double ratio = geometry.horizontalPixelRatio;
    const int widthPx = geometry.bitmapSize().width();
    const int maxSlot = widthPx + 1;
    const double width = spacing * ratio;
    // Below one device pixel per column, columns share whole pixels and slots are pixel offsets;
    // otherwise slots are whole multiples of the column width from the first placed column.
    const bool shared = width < 1;
    placement.slotWidth = shared ? 1 : width;
    // Column times are in milliseconds, so the first visible time in seconds is scaled by 1000 for
    // the search.
    const auto begin = std::lower_bound(layer.begin(), layer.end(), *firstTime * 1000,
                                        [](const market::HeatColumn& column, qint64 t) { return column.t < t; });
    bool first = true;
    for (auto it = begin; it != layer.end() && secondsOf(it->t) <= *lastTime; ++it) {
        const auto x = geometry.xOfTime(secondsOf(it->t));
        if (!x || !std::isfinite(*x))
            continue;
        int slot = 0;
        if (shared) {
            const double pixel = std::floor(*x * ratio);
            if (pixel < 0 || pixel >= widthPx)
                continue;
            // The first column that lands in the pane sets the origin and takes slot 0.
            if (first)
                placement.origin = pixel;
            slot = int(pixel - placement.origin);
        } else {
            const double left = *x * ratio - width / 2;
            if (left + width <= 0 || left >= widthPx)
                continue;
            if (first)
                placement.origin = left;
            // Example: width 8 with lefts 4 and 12.2 gives slots 0 and 1.
            slot = int(std::lround((left - placement.origin) / width));
        }
        first = false;
        // maxSlot is one past the pane width in pixels.
        if (slot < 0 || slot > maxSlot)
            continue;
        placement.columns.push_back({std::size_t(it - layer.begin()), slot});
    }
    return placement;
}

} // namespace talvo::heatmap
