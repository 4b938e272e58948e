#pragma once
// A pending redraw request: the highest level asked for, and at the light level the panes whose
// layers must be rebuilt. Requests merge until the next frame paints them once.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <algorithm>
#include <set>

namespace talvo::canvas {

class Invalidation final {
public:
    RedrawLevel level() const { return level_; }
    const std::set<int>& panes() const { return panes_; }
    bool isEmpty() const { return level_ == RedrawLevel::None; }

    // pane < 0 with the light level means every pane.
    void merge(RedrawLevel level, int pane = -1)
    {
        if (level == RedrawLevel::Light) {
            if (pane < 0)
                allPanes_ = true;
            else
                panes_.insert(pane);
        }
        level_ = std::max(level_, level);
    }

    bool paneDirty(int pane) const
    {
        return level_ == RedrawLevel::Full || (level_ == RedrawLevel::Light && (allPanes_ || panes_.count(pane)));
    }

    void clear() { *this = Invalidation(); }

private:
    RedrawLevel level_ = RedrawLevel::None;
    std::set<int> panes_;
    bool allPanes_ = false;
};

} // namespace talvo::canvas
