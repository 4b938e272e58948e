#pragma once
// The merge factors of a zoom and the colour scale: the 98th percentile of the layer's cell values
// at those factors, from at most 100000 samples.

#include "ui/drawing/heatmap/ColumnStore.h"

#include <optional>
#include <utility>
#include <vector>

namespace talvo::heatmap {

inline constexpr std::size_t kMaxScaleSamples = 100000;

// The smallest power of two f with step × f ≥ pricePerPixel (1 for a step that is not positive).
qint64 mergeFactorFor(double step, double pricePerPixel);

// The merge factor of every distinct step and the finest merged row height.
struct MergeKey final {
    double finestStep = 0;
    std::vector<std::pair<double, qint64>> factors; // step, factor; ascending steps
    friend bool operator==(const MergeKey&, const MergeKey&) = default;

    qint64 factorOf(double step) const;
    // Scales a cell of a merged row of `mergedStep` to the finest row height.
    double valueFactorOf(double mergedStep) const { return finestStep / mergedStep; }
};

MergeKey mergeKeyFor(const std::vector<double>& steps, double pricePerPixel);

// The value at index ⌊0.98 × (n − 1)⌋ of the sorted samples (reorders them); 0 without samples.
double percentile98(std::vector<double>& samples);

// Takes every s-th of `total` values (s = ⌈total / 100000⌉) so that at most 100000 remain.
std::size_t sampleStride(std::size_t total);

// The colour scale of the store's layer at the key's factors; `samples` is reused scratch.
double heatScaleOf(ColumnStore& store, const MergeKey& key, std::vector<double>& samples);

} // namespace talvo::heatmap
