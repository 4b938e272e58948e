#pragma once
// A heatmap column at a merge factor (a power of two): rows of step × factor holding the summed
// bid and ask quantities, its positive cell values for the colour scale and its cached levels.

#include "ui/market/HeatLayer.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace talvo::heatmap {

struct MergedColumn final {
    qint64 factor = 1;
    double step = 0; // the column's step × factor
    qint64 row = 0;  // index of the first merged row: its price is row × step
    // Quantities per merged row from `row` upward; both lists have the same length.
    std::vector<double> bid;
    std::vector<double> ask;
    // bid + ask of the rows where that sum is positive, in row order.
    std::vector<double> cells;

    qint64 rowCount() const { return qint64(bid.size()); }
    qint64 lastRow() const { return row + rowCount() - 1; }
};

// Whether a column has a usable row grid (a positive, finite step).
bool hasRows(const market::HeatColumn& column);

// Row r of the source (absolute index row + i) adds to merged row ⌊r / factor⌋; quantities that
// are not positive and finite are skipped.
MergedColumn mergeColumn(const market::HeatColumn& column, qint64 factor);

// What a level array was computed for.
struct LevelKey final {
    double scale = 0;
    double threshold = 0;
    double valueFactor = 0;
    int levelCount = 0;
    friend bool operator==(const LevelKey&, const LevelKey&) = default;
};

// Level of a row value: 0 (transparent) when not positive or below the threshold share of the
// scale, else round(min(1, value / scale) × 63) + 1.
quint8 heatLevel(double value, double scale, double threshold);

// A merged column with its levels, kept for as long as the key stays the same.
class LevelledColumn final {
public:
    explicit LevelledColumn(MergedColumn merged)
        : m_merged(std::move(merged))
    {
    }
    const MergedColumn& merged() const { return m_merged; }
    const std::vector<quint8>& levels(double scale, double threshold, double valueFactor);

private:
    MergedColumn m_merged;
    LevelKey m_levelKey;
    std::vector<quint8> m_levels;
    bool m_hasLevels = false;
};

// The merged versions of one column, most recently used first, at most three.
class MergedVersions final {
public:
    static constexpr std::size_t kMaxVersions = 3;

    // The version at `factor`, built when missing; it becomes the most recently used.
    LevelledColumn& at(const market::HeatColumn& column, qint64 factor);
    // The factors kept, most recently used first.
    std::vector<qint64> factors() const;

private:
    std::vector<std::unique_ptr<LevelledColumn>> m_versions;
};

} // namespace talvo::heatmap
