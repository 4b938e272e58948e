/*
 * Builds the segments of one pixel slot from the columns drawn into it. add opens the slot on the
 * raster and picks a path. A single column goes straight to addRows with its own levels. Columns
 * that share one step are combined row by row into m_rowLevels, then passed to addRows on the
 * first column's edges. Columns of differing steps are combined per device pixel row into
 * m_pixelLevels, then run-length encoded. Both buffers are members, so their storage is reused
 * from slot to slot.
 */
#include "ui/drawing/heatmap/SlotRows.h"

#include <algorithm>

namespace talvo::heatmap {

namespace {

// The rows of a merged column that have both edges.
struct RowSpan {
    // The default low 0 with high −1 is the empty span.
    qint64 low = 0;
    qint64 high = -1;
    bool isEmpty() const { return high < low; }
};

// Row k spans edges k and k + 1, so the last row with both edges is last() − 1. The result is the
// overlap of that range with the merged rows, and it is empty when they do not meet.
RowSpan rowsWithEdges(const DrawnColumn& column)
{
    return {std::max(column.merged->row, column.edges->first),
            std::min(column.merged->lastRow(), column.edges->last() - 1)};
}

// Device rows of row k: from the edge of its upper price to that of its lower, at least one.
std::pair<int, int> pixelRowsOf(const RowEdges& edges, qint64 k)
{
    // Edge k + 1 is the higher price and so the smaller y. bottom is raised to top + 1 so that a
    // row thinner than a pixel still covers one.
    const int top = edges.at(k + 1);
    const int bottom = std::max(edges.at(k), top + 1);
    return {top, bottom};
}

} // namespace

void SlotRows::add(HeatRaster& raster, int left, int right, std::span<const DrawnColumn> columns,
                   const HeatPixels& pixels, int heightPx)
{
    // An empty slot, or one with no width, gets no segments and no beginSlot.
    if (columns.empty() || right <= left)
        return;
    raster.beginSlot(left, right);
    if (columns.size() == 1) {
        const DrawnColumn& column = columns.front();
        addRows(raster, *column.edges, column.merged->row, *column.levels, pixels, heightPx);
        return;
    }
    const double step = columns.front().edges->step;
    // Steps are compared exactly, so any difference sends the columns down the per-pixel path.
    const bool sameStep = std::all_of(columns.begin(), columns.end(),
                                      [step](const DrawnColumn& column) { return column.edges->step == step; });
    if (sameStep)
        addSameStep(raster, columns, pixels, heightPx);
    else
        addMixedSteps(raster, columns, pixels, heightPx);
}

void SlotRows::addRows(HeatRaster& raster, const RowEdges& edges, qint64 firstRow, std::span<const quint8> levels,
                       const HeatPixels& pixels, int heightPx) const
{
    const qint64 low = std::max(firstRow, edges.first);
    const qint64 high = std::min(firstRow + qint64(levels.size()) - 1, edges.last() - 1);
    // From the highest price down, so the segments run from the top of the pane.
    for (qint64 k = high; k >= low; --k) {
        const auto [top, bottom] = pixelRowsOf(edges, k);
        // Rows are walked top down. A row ending above the pane is skipped, and the first row
        // starting below it ends the walk, since every later row lies lower still.
        if (bottom <= 0)
            continue;
        if (top >= heightPx)
            break;
        // levels is indexed relative to firstRow; level 0 is transparent and adds no segment.
        const quint8 level = levels[std::size_t(k - firstRow)];
        if (level != 0)
            raster.addSegment(std::max(top, 0), std::min(bottom, heightPx), pixels[level]);
    }
}

void SlotRows::addSameStep(HeatRaster& raster, std::span<const DrawnColumn> columns, const HeatPixels& pixels,
                           int heightPx)
{
    // This starts empty (low at the last edge, high at the first), so the first non-empty column
    // span sets both ends.
    RowSpan all{columns.front().edges->last(), columns.front().edges->first};
    for (const DrawnColumn& column : columns) {
        const RowSpan rows = rowsWithEdges(column);
        if (!rows.isEmpty()) {
            all.low = std::min(all.low, rows.low);
            all.high = std::max(all.high, rows.high);
        }
    }
    if (all.isEmpty())
        return;
    // The union can hold rows that no column covers, such as a gap between two spans; those rows
    // stay at level 0.
    const auto count = std::size_t(all.high - all.low + 1);
    // The buffer only grows. Entries past count are left stale and are never read.
    if (m_rowLevels.size() < count)
        m_rowLevels.resize(count);
    std::fill_n(m_rowLevels.begin(), count, quint8(0));
    for (const DrawnColumn& column : columns) {
        const RowSpan rows = rowsWithEdges(column);
        for (qint64 k = rows.low; k <= rows.high; ++k) {
            // Each row keeps the highest level of any column. For example, rows 10–12 at {3, 0, 5}
            // and rows 11–13 at {2, 4, 1} give rows 10–13 at {3, 2, 5, 1}.
            quint8& highest = m_rowLevels[std::size_t(k - all.low)];
            highest = std::max(highest, (*column.levels)[std::size_t(k - column.merged->row)]);
        }
    }
    // With one step shared by all columns, the first column's edges place every combined row.
    addRows(raster, *columns.front().edges, all.low, std::span<const quint8>(m_rowLevels.data(), count), pixels,
            heightPx);
}

void SlotRows::addMixedSteps(HeatRaster& raster, std::span<const DrawnColumn> columns, const HeatPixels& pixels,
                             int heightPx)
{
    // Holds one level per device pixel row, all transparent to start, and is reset for every slot.
    m_pixelLevels.assign(std::size_t(heightPx), 0);
    for (const DrawnColumn& column : columns) {
        const RowSpan rows = rowsWithEdges(column);
        for (qint64 k = rows.low; k <= rows.high; ++k) {
            const quint8 level = (*column.levels)[std::size_t(k - column.merged->row)];
            if (level == 0)
                continue;
            const auto [top, bottom] = pixelRowsOf(*column.edges, k);
            // Each covered pixel inside the pane keeps the highest level that any row of any
            // column gives it.
            for (int y = std::max(top, 0); y < std::min(bottom, heightPx); ++y)
                m_pixelLevels[std::size_t(y)] = std::max(m_pixelLevels[std::size_t(y)], level);
        }
    }
    // Runs of one level become one segment each.
    int y = 0;
    while (y < heightPx) {
        const quint8 level = m_pixelLevels[std::size_t(y)];
        int end = y + 1;
        // For example, pixel levels {0, 0, 4, 4, 4, 2} give segments [2, 5) at level 4 and [5, 6)
        // at level 2, while runs of 0 are skipped.
        while (end < heightPx && m_pixelLevels[std::size_t(end)] == level)
            ++end;
        if (level != 0)
            raster.addSegment(y, end, pixels[level]);
        y = end;
    }
}

} // namespace talvo::heatmap
