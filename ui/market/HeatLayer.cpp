/*
 * Trims heatmap answers to their non-zero rows and collects a cache's columns into the shared
 * layer the chart draws.
 */
#include "ui/market/HeatLayer.h"

#include <cmath>

namespace talvo::market {

namespace {

// One past the last non-zero entry; 0 when there is none.
size_t endOfValues(const std::vector<double>& values)
{
    for (size_t i = values.size(); i > 0; --i) {
        if (values[i - 1] != 0)
            return i;
    }
    return 0;
}

} // namespace

HeatColumn heatColumnFrom(const HeatmapAnswer& answer, qint64 t, qint64 upTo)
{
    HeatColumn column;
    column.t = t;
    column.upTo = upTo;
    // A column left with step 0 reads as having no data, but it still carries its t and upTo.
    if (!answer.hasData() || !std::isfinite(answer.price0) || !std::isfinite(answer.step))
        return column;
    const auto it = std::find(answer.t.begin(), answer.t.end(), t);
    if (it == answer.t.end())
        return column;
    const auto index = size_t(it - answer.t.begin());
    static const std::vector<double> none;
    const std::vector<double>& bid = index < answer.bid.size() ? answer.bid[index] : none;
    const std::vector<double>& ask = index < answer.ask.size() ? answer.ask[index] : none;
    const size_t bidEnd = endOfValues(bid);
    const size_t askEnd = endOfValues(ask);
    if (bidEnd == 0 && askEnd == 0)
        return column;
    size_t first = 0;
    // Skips the leading rows that are zero on both sides; the loop ends because at least one side
    // has a non-zero entry.
    while ((first >= bid.size() || bid[first] == 0) && (first >= ask.size() || ask[first] == 0))
        ++first;
    // For example, price0 100.5 and step 0.5 give row 201; with three empty leading rows, the
    // column starts at row 204, price 102.
    const qint64 rowZero = std::llround(answer.price0 / answer.step);
    column.step = answer.step;
    column.row = rowZero + qint64(first);
    // Each side ends at its own last non-zero row, so bid and ask can differ in length.
    if (bidEnd > first)
        column.bid.assign(bid.begin() + qint64(first), bid.begin() + qint64(bidEnd));
    if (askEnd > first)
        column.ask.assign(ask.begin() + qint64(first), ask.begin() + qint64(askEnd));
    return column;
}

HeatLayer heatLayerOf(const HeatColumnCache& cache)
{
    // Builds a new vector each time, so whoever holds the previous layer keeps it unchanged.
    auto columns = std::make_shared<std::vector<HeatColumn>>();
    for (const auto& [t, column] : cache.columns) {
        if (column.hasData())
            columns->push_back(column);
    }
    if (columns->empty())
        return nullptr;
    return columns;
}

} // namespace talvo::market
