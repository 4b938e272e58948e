/*
 * Keeps one MergedVersions per column of the current heat layer, in layer order. adopt rebuilds
 * the entries for a new layer. It moves over the versions of each column whose time matches an old
 * column and whose stamp and bid and ask quantities are equal, and it collects the distinct steps
 * of columns for which hasRows holds. merged then reads a version by column index and factor.
 */
#include "ui/drawing/heatmap/ColumnStore.h"

#include <algorithm>
#include <unordered_map>

namespace talvo::heatmap {

ColumnStore::Stamp ColumnStore::stampOf(const market::HeatColumn& column)
{
    return {column.t, column.upTo, column.step, column.row, column.bid.size(), column.ask.size()};
}

bool ColumnStore::sameColumn(const market::HeatColumn& a, const market::HeatColumn& b)
{
    return stampOf(a) == stampOf(b) && a.bid == b.bid && a.ask == b.ask;
}

void ColumnStore::adopt(const market::HeatLayer& layer)
{
    if (layer == m_layer)
        return;
    // Old entries are indexed by column time, built from the old layer before m_layer is replaced.
    std::unordered_map<qint64, std::size_t> previous;
    previous.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        previous.emplace((*m_layer)[i].t, i);
    std::vector<Entry> entries;
    std::vector<double> steps;
    if (layer) {
        entries.reserve(layer->size());
        for (const market::HeatColumn& column : *layer) {
            Entry entry;
            const auto found = previous.find(column.t);
            if (found != previous.end() && sameColumn((*m_layer)[found->second], column))
                entry.versions = std::move(m_entries[found->second].versions);
            entries.push_back(std::move(entry));
            if (hasRows(column))
                steps.push_back(column.step);
        }
    }
    // Sorting then unique leaves each step once, ascending.
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    m_layer = layer;
    m_entries = std::move(entries);
    m_steps = std::move(steps);
}

void ColumnStore::clear()
{
    m_layer.reset();
    m_entries.clear();
    m_steps.clear();
}

LevelledColumn& ColumnStore::merged(std::size_t index, qint64 factor)
{
    return m_entries[index].versions.at(column(index), factor);
}

} // namespace talvo::heatmap
