#pragma once
// Where the heatmap lands in a pane, in device pixels: the price height of a pixel, the rounded
// edges of the rows of a step, and the pixel slots of the time columns.

#include "ui/drawing/canvas/PaneGeometry.h"
#include "ui/market/HeatLayer.h"

#include <optional>
#include <vector>

namespace talvo::heatmap {

// |price at the top − price at the bottom| / pane height in device pixels; none unless positive
// and finite.
std::optional<double> pricePerDevicePixel(const canvas::PaneGeometry& geometry);

// The device y of the prices k × step for k = first … last (rounded).
struct RowEdges final {
    double step = 0;
    qint64 first = 0;
    std::vector<int> y;

    qint64 last() const { return first + qint64(y.size()) - 1; }
    int at(qint64 k) const { return y[std::size_t(k - first)]; }
};

// Edges of the rows of `step` over the visible prices from ⌊min / step⌋ − 1 to ⌈max / step⌉ + 2;
// none when a price has no finite position.
std::optional<RowEdges> rowEdgesFor(double step, double minPrice, double maxPrice,
                                    const canvas::PaneGeometry& geometry);

// A time column and the pixel slot it is drawn into.
struct PlacedColumn final {
    std::size_t index = 0; // in the layer
    int slot = 0;
};

// The drawn columns in time order. Slot i lands at x = origin + i × slotWidth (device pixels).
struct ColumnPlacement final {
    double origin = 0;
    double slotWidth = 1;
    std::vector<PlacedColumn> columns;
    int slotCount() const { return columns.empty() ? 0 : columns.back().slot + 1; }
};

// Columns narrower than a device pixel share pixel columns (slot width 1); wider ones get a slot
// of the column width each. Columns outside the pane, or whose time is not on the time axis, are
// left out.
ColumnPlacement placeColumns(const std::vector<market::HeatColumn>& layer, const canvas::PaneGeometry& geometry);

} // namespace talvo::heatmap
