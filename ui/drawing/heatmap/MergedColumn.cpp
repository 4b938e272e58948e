/*
 * Merges a heat column's rows in groups of a power-of-two factor and turns merged rows into ramp
 * levels. mergeColumn aligns groups to multiples of the factor in absolute row numbers, sums bid
 * and ask quantities per group, and lists the positive sums as cells for scale sampling.
 * LevelledColumn caches the levels of one merged column for the last scale settings.
 * MergedVersions keeps a few merged versions of a column, ordered most recently used first.
 */
#include "ui/drawing/heatmap/MergedColumn.h"

#include "ui/drawing/heatmap/HeatRamp.h"

#include <algorithm>
#include <cmath>

namespace talvo::heatmap {

namespace {

// Rounds toward minus infinity: −3 / 2 truncates to −1, the remainder is non-zero and the signs
// differ, so −2.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

bool isQuantity(double value)
{
    // Zero, negative, NaN and infinite quantities are not added.
    return value > 0 && std::isfinite(value);
}

} // namespace

bool hasRows(const market::HeatColumn& column)
{
    return column.step > 0 && std::isfinite(column.step);
}

MergedColumn mergeColumn(const market::HeatColumn& column, qint64 factor)
{
    MergedColumn merged;
    // Factors below 1 are treated as 1.
    merged.factor = std::max<qint64>(1, factor);
    merged.step = column.step * double(merged.factor);
    // bid and ask may differ in length; the longer one sets the row span.
    const qint64 sourceRows = qint64(std::max(column.bid.size(), column.ask.size()));
    if (sourceRows == 0) {
        merged.row = floorDiv(column.row, merged.factor);
        return merged;
    }
    merged.row = floorDiv(column.row, merged.factor);
    // Example: row 5, six rows, factor 4: merged rows 1 … 2, with firstOffset 1, so rows 5–7 go to
    // index 0 and rows 8–10 to index 1.
    const qint64 last = floorDiv(column.row + sourceRows - 1, merged.factor);
    const auto count = std::size_t(last - merged.row + 1);
    merged.bid.assign(count, 0.0);
    merged.ask.assign(count, 0.0);
    // Walks the source rows keeping the merged row and the place in it, so no row needs a division.
    const qint64 firstOffset = column.row - merged.row * merged.factor;
    // Neither source is longer than sourceRows, so mergedIndex stays below count while any
    // quantity remains.
    const auto add = [&](const std::vector<double>& source, std::vector<double>& target) {
        std::size_t mergedIndex = 0;
        qint64 offset = firstOffset;
        for (const double quantity : source) {
            if (isQuantity(quantity))
                target[mergedIndex] += quantity;
            if (++offset == merged.factor) {
                offset = 0;
                ++mergedIndex;
            }
        }
    };
    add(column.bid, merged.bid);
    add(column.ask, merged.ask);
    // Only positive sums become cells; their row positions are not kept, as sampling needs only
    // the values.
    for (std::size_t i = 0; i < count; ++i) {
        const double sum = merged.bid[i] + merged.ask[i];
        if (sum > 0)
            merged.cells.push_back(sum);
    }
    return merged;
}

quint8 heatLevel(double value, double scale, double threshold)
{
    // A non-positive or NaN value or scale gives level 0, which paints transparent.
    if (!(value > 0) || !(scale > 0))
        return 0;
    // Values at or above the scale saturate at share 1.
    const double share = value >= scale ? 1.0 : value / scale;
    if (share < threshold)
        return 0;
    // Visible levels run 1 … 64. Share 0.5 gives lround(31.5) + 1 = 33; any share at or above the
    // threshold is at least 1.
    return quint8(std::lround(share * (kHeatLevels - 1)) + 1);
}

const std::vector<quint8>& LevelledColumn::levels(double scale, double threshold, double valueFactor)
{
    // The level count is part of the key alongside the caller's three values.
    const LevelKey key{scale, threshold, valueFactor, kHeatLevels};
    if (m_hasLevels && key == m_levelKey)
        return m_levels;
    // Sized from bid, which mergeColumn gives the same length as ask.
    m_levels.resize(m_merged.bid.size());
    for (std::size_t i = 0; i < m_levels.size(); ++i)
        m_levels[i] = heatLevel((m_merged.bid[i] + m_merged.ask[i]) * valueFactor, scale, threshold);
    m_levelKey = key;
    m_hasLevels = true;
    return m_levels;
}

LevelledColumn& MergedVersions::at(const market::HeatColumn& column, qint64 factor)
{
    const auto found = std::find_if(m_versions.begin(), m_versions.end(),
                                    [factor](const auto& version) { return version->merged().factor == factor; });
    if (found != m_versions.end()) {
        // The found version moves to the front, keeping the order most recently used first.
        std::rotate(m_versions.begin(), found, found + 1);
        return *m_versions.front();
    }
    // Beyond kMaxVersions the least recently used version, at the back, is destroyed along with
    // the levels and references it held.
    if (m_versions.size() >= kMaxVersions)
        m_versions.pop_back();
    // Held by unique_ptr, so references to a version stay valid while the vector reorders.
    m_versions.insert(m_versions.begin(), std::make_unique<LevelledColumn>(mergeColumn(column, factor)));
    return *m_versions.front();
}

std::vector<qint64> MergedVersions::factors() const
{
    std::vector<qint64> factors;
    // Listed in the same most-recently-used-first order.
    for (const auto& version : m_versions)
        factors.push_back(version->merged().factor);
    return factors;
}

} // namespace talvo::heatmap
