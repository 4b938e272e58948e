#pragma once
// A pending redraw request: the highest level asked for, and at the light level the panes whose
// layers must be rebuilt. Requests merge until the next frame paints them once.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <algorithm>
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

    bool paneDirty(int pane) const
    {
        return m_level == RedrawLevel::Full || (m_level == RedrawLevel::Light && (m_allPanes || m_panes.count(pane)));
    }

    void clear() { *this = Invalidation(); }

private:
    RedrawLevel m_level = RedrawLevel::None;
    std::set<int> m_panes;
    bool m_allPanes = false;
};

} // namespace talvo::canvas
