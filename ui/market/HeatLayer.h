#pragma once
// Order-book heatmap columns: the cache of loaded columns of one instrument and time frame,
// the trimming of an answer's columns to their non-zero rows, and the layer the chart draws.

#include "ui/market/MarketRecords.h"

#include <map>
#include <memory>
#include <vector>

namespace talvo::market {

struct HeatColumn final {
    qint64 t = 0;    // period start, epoch ms
    qint64 upTo = 0; // epoch ms up to which the column is complete
    double step = 0; // price step of a row; 0 for a column without data
    qint64 row = 0;  // index of the first row: its price is row × step
    std::vector<double> bid;
    std::vector<double> ask;
    bool hasData() const { return step > 0; }
};

struct HeatColumnCache final {
    qint64 periodMs = 60000;
    std::map<qint64, HeatColumn> columns; // by period start
};

// The columns with data, sorted by time; shared so the drawing never sees a half-merged one.
using HeatLayer = std::shared_ptr<const std::vector<HeatColumn>>;

// The answer's column at `t` kept to its non-zero rows, or a column without data when the
// answer has no valid grid or no column there.
HeatColumn heatColumnFrom(const HeatmapAnswer& answer, qint64 t, qint64 upTo);

// The layer of a cache, or null when no column has data.
HeatLayer heatLayerOf(const HeatColumnCache& cache);

} // namespace talvo::market
