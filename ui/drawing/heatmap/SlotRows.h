#pragma once
// Turns the columns drawn into one pixel slot into that slot's segments: one column row by row,
// several of one step by the highest level per row, several of mixed steps by the highest level
// per device pixel row.

#include "ui/drawing/heatmap/HeatGeometry.h"
#include "ui/drawing/heatmap/HeatRamp.h"
#include "ui/drawing/heatmap/HeatRaster.h"
#include "ui/drawing/heatmap/MergedColumn.h"

#include <span>
#include <vector>

namespace talvo::heatmap {

// A column as drawn: its merged rows, their levels and the edges of its merged step.
struct DrawnColumn final {
    const MergedColumn* merged = nullptr;
    const std::vector<quint8>* levels = nullptr;
    const RowEdges* edges = nullptr;
};

class SlotRows final {
public:
    // Adds the segments of `columns` (all drawn into the slot of pixel columns left … right − 1)
    // to the raster, clipped to the pane.
    void add(HeatRaster& raster, int left, int right, std::span<const DrawnColumn> columns, const HeatPixels& pixels,
             int heightPx);

private:
    void addRows(HeatRaster& raster, const RowEdges& edges, qint64 firstRow, std::span<const quint8> levels,
                 const HeatPixels& pixels, int heightPx) const;
    void addSameStep(HeatRaster& raster, std::span<const DrawnColumn> columns, const HeatPixels& pixels, int heightPx);
    void addMixedSteps(HeatRaster& raster, std::span<const DrawnColumn> columns, const HeatPixels& pixels,
                       int heightPx);

    std::vector<quint8> m_rowLevels = std::vector<quint8>(4096);
    std::vector<quint8> m_pixelLevels;
};

} // namespace talvo::heatmap
