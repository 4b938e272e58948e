#pragma once
// What lies under the pointer: the region and pane, the bar (index and time), the value on the
// pane's price scale, and the series drawn there. Also the values every series shows at a time.

#include "ui/drawing/canvas/CanvasLayout.h"
#include "ui/drawing/canvas/ChartModel.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace talvo::canvas {

struct HitInfo {
    CanvasRegion region = CanvasRegion::None;
    int pane = -1;
    // Widget coordinates of the pointer.
    QPointF point;
    double logicalIndex = 0;
    // The bar nearest the pointer when one exists there.
    std::optional<int> index;
    std::optional<TimeSec> time;
    // The value at the pointer on the pane's price scale.
    std::optional<double> price;
    // The series drawn under the pointer, within the tolerance.
    std::optional<SeriesId> series;
};

struct SeriesValue {
    SeriesId series = 0;
    int pane = 0;
    double value = 0;
    std::optional<CandleRecord> candle;
};

struct CrosshairInfo {
    HitInfo hit;
    std::vector<SeriesValue> values;
};

HitInfo hitTest(const ChartModel& model, const CanvasLayout& layout, QPointF point, double tolerancePx = 4);

// The value of each visible series at exactly `time` (series without a record there are left out).
std::vector<SeriesValue> seriesValuesAt(const ChartModel& model, TimeSec time);

} // namespace talvo::canvas
