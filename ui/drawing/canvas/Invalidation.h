#pragma once
// A pending redraw request: the highest level asked for, and at the light level the panes whose
// layers must be rebuilt, whole or only from a bar onwards (a live edit of the newest records).
// Requests merge until the next frame paints them once.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace talvo::canvas {

class Invalidation final {
public:
    RedrawLevel level() const { return m_level; }
    const std::set<int>& panes() const { return m_panes; }
    bool isEmpty() const { return m_level == RedrawLevel::None; }

    // pane < 0 with the light level means every pane.
    void merge(RedrawLevel level, int pane = -1)
    {
        if (level == RedrawLevel::Light) {
            if (pane < 0)
                m_allPanes = true;
            else
                m_panes.insert(pane);
        }
        m_level = std::max(m_level, level);
    }

    // Only the bars from `index` (a time-scale index) onwards changed in `pane`.
    void mergeTail(int pane, int index)
    {
        const auto [it, added] = m_tails.emplace(pane, index);
        if (!added)
            it->second = std::min(it->second, index);
        m_level = std::max(m_level, RedrawLevel::Light);
    }

    bool paneDirty(int pane) const
    {
        return m_level == RedrawLevel::Full ||
               (m_level == RedrawLevel::Light && (m_allPanes || m_panes.count(pane) || m_tails.count(pane)));
    }

    // The first changed bar when nothing else of the pane changed.
    std::optional<int> tailOf(int pane) const
    {
        if (m_level != RedrawLevel::Light || m_allPanes || m_panes.count(pane))
            return std::nullopt;
        const auto found = m_tails.find(pane);
        return found == m_tails.end() ? std::nullopt : std::optional<int>(found->second);
    }

    void clear() { *this = Invalidation(); }

private:
    RedrawLevel m_level = RedrawLevel::None;
    std::set<int> m_panes;
    std::map<int, int> m_tails;
    bool m_allPanes = false;
};

} // namespace talvo::canvas
