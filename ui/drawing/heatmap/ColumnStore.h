#pragma once
// The merged versions of every column of the current layer. A new layer keeps the versions of the
// columns it still holds unchanged; the versions of the others go with them.

#include "ui/drawing/heatmap/MergedColumn.h"

#include <vector>

namespace talvo::heatmap {

class ColumnStore final {
public:
    void adopt(const market::HeatLayer& layer);
    void clear();

    const market::HeatLayer& layer() const { return m_layer; }
    std::size_t size() const { return m_entries.size(); }
    const market::HeatColumn& column(std::size_t index) const { return (*m_layer)[index]; }
    LevelledColumn& merged(std::size_t index, qint64 factor);
    const MergedVersions& versions(std::size_t index) const { return m_entries[index].versions; }
    // The distinct row steps of the layer's columns, ascending.
    const std::vector<double>& steps() const { return m_steps; }

private:
    // The cheap part of telling a changed column from the one merged before; equal stamps are
    // followed by a comparison of the quantities.
    struct Stamp {
        qint64 t = 0;
        qint64 upTo = 0;
        double step = 0;
        qint64 row = 0;
        std::size_t bidRows = 0;
        std::size_t askRows = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct Entry {
        MergedVersions versions;
    };
    static Stamp stampOf(const market::HeatColumn& column);
    static bool sameColumn(const market::HeatColumn& a, const market::HeatColumn& b);

    market::HeatLayer m_layer;
    std::vector<Entry> m_entries;
    std::vector<double> m_steps;
};

} // namespace talvo::heatmap
