#pragma once
// One horizontal band of the chart: its height weight, price scale, series order and primitives.

#include "ui/drawing/canvas/CanvasPrimitive.h"
#include "ui/drawing/canvas/PriceScale.h"

#include <memory>
#include <optional>
#include <vector>

namespace talvo::canvas {

struct AttachedPrimitive {
    std::shared_ptr<CanvasPrimitive> primitive;
    PrimitiveLayer layer = PrimitiveLayer::Normal;
    // At the normal layer a primitive paints right after this series (after all series when unset).
    std::optional<SeriesId> afterSeries;
};

struct Pane {
    double heightWeight = 1;
    PriceScale priceScale;
    std::vector<SeriesId> series;
    std::vector<AttachedPrimitive> primitives;
};

} // namespace talvo::canvas
