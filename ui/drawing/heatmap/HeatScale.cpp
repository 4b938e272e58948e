/*
 * Chooses merge factors for a zoom and measures the colour scale. mergeFactorFor doubles a factor
 * until a merged row is at least one device pixel high. mergeKeyFor records that factor for each
 * step, together with the finest merged height. heatScaleOf counts the merged cells at those
 * factors, samples them at an even stride and returns their 98th percentile.
 */
#include "ui/drawing/heatmap/HeatScale.h"

#include <algorithm>
#include <cmath>

namespace talvo::heatmap {

namespace {
// Far beyond any zoom; keeps the doubling finite for absurd inputs.
constexpr qint64 kMaxFactor = qint64(1) << 40;
} // namespace

qint64 mergeFactorFor(double step, double pricePerPixel)
{
    // Catches zero, negative, NaN and infinite steps.
    if (!(step > 0) || !std::isfinite(step))
        return 1;
    qint64 factor = 1;
    // Example: step 0.5 and 1.7 per pixel give 0.5, 1.0, then 2.0 ≥ 1.7, so factor 4.
    while (step * double(factor) < pricePerPixel && factor < kMaxFactor)
        factor *= 2;
    return factor;
}

qint64 MergeKey::factorOf(double step) const
{
    // The binary search relies on factors being sorted by step; a step not in the key gets factor
    // 1.
    const auto found = std::lower_bound(factors.begin(), factors.end(), step,
                                        [](const auto& entry, double value) { return entry.first < value; });
    return found != factors.end() && found->first == step ? found->second : 1;
}

MergeKey mergeKeyFor(const std::vector<double>& steps, double pricePerPixel)
{
    MergeKey key;
    for (const double step : steps) {
        const qint64 factor = mergeFactorFor(step, pricePerPixel);
        key.factors.emplace_back(step, factor);
        const double merged = step * double(factor);
        // A finestStep of 0 means none has been set yet.
        if (key.finestStep == 0 || merged < key.finestStep)
            key.finestStep = merged;
    }
    return key;
}

double percentile98(std::vector<double>& samples)
{
    if (samples.empty())
        return 0;
    // For 101 samples the index is ⌊0.98 × 100⌋ = 98, the second largest value.
    const auto index = std::size_t(std::floor(0.98 * double(samples.size() - 1)));
    std::nth_element(samples.begin(), samples.begin() + std::ptrdiff_t(index), samples.end());
    return samples[index];
}

std::size_t sampleStride(std::size_t total)
{
    // Example: 250000 values give stride 3, keeping at most 83334.
    return total > kMaxScaleSamples ? (total + kMaxScaleSamples - 1) / kMaxScaleSamples : 1;
}

double heatScaleOf(ColumnStore& store, const MergeKey& key, std::vector<double>& samples)
{
    samples.clear();
    std::size_t total = 0;
    // The first pass only counts cells, so the stride is known before any sample is taken.
    for (std::size_t i = 0; i < store.size(); ++i) {
        if (hasRows(store.column(i)))
            total += store.merged(i, key.factorOf(store.column(i).step)).merged().cells.size();
    }
    const std::size_t stride = sampleStride(total);
    samples.reserve(std::min(total, kMaxScaleSamples));
    std::size_t position = 0;
    for (std::size_t i = 0; i < store.size(); ++i) {
        if (!hasRows(store.column(i)))
            continue;
        const MergedColumn& merged = store.merged(i, key.factorOf(store.column(i).step)).merged();
        const double valueFactor = key.valueFactorOf(merged.step);
        for (const double cell : merged.cells) {
            // position runs across all columns, so the stride applies to the combined sequence
            // rather than per column.
            if (position % stride == 0)
                samples.push_back(cell * valueFactor);
            ++position;
        }
    }
    return percentile98(samples);
}

} // namespace talvo::heatmap
