#pragma once
// When the chart fits its panes and when it reports them: a fit on build, resize, a new pane
// request and every pointer release; the report two display frames later (the first frame fits
// again, once the canvas has resized, the second reports), so the boxes are measured after layout.
// Also the canvas side of a fit: height weights, axis labels of collapsed panes, measured boxes.

#include "ui/core/Timers.h"
#include "ui/drawing/canvas/CanvasLayout.h"
#include "ui/drawing/view/PaneFitting.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace talvo::canvas {
class ChartModel;
}

namespace talvo::view {

inline constexpr qint64 kDisplayFrameMs = 16;

// A pane as reported to the page: top is the heights above plus one pixel per separator.
struct PaneBox {
    QString id;
    int top = 0; // logical pixels from the chart's top
    int height = 0;
    PaneState state = PaneState::Open;

    bool operator==(const PaneBox&) const = default;
};

// Boxes from the measured pane heights (price pane first); a pane the layout does not know is "price".
std::vector<PaneBox> paneBoxes(const std::vector<int>& measuredHeightsPx, const PaneLayout& layout);
// Boxes from the panes the canvas laid out.
std::vector<PaneBox> paneBoxes(const canvas::CanvasLayout& canvasLayout, const PaneLayout& layout);

// Gives the canvas panes (price pane first) the fitted heights as weights and hides the axis
// labels of sub-panes that are not open. Panes the canvas lacks are skipped.
void applyPaneLayout(canvas::ChartModel& model, const PaneLayout& layout);

class PaneFitter final {
public:
    PaneFitter(core::Timers& timers, std::function<void()> fit, std::function<void()> report);
    ~PaneFitter();
    PaneFitter(const PaneFitter&) = delete;
    PaneFitter& operator=(const PaneFitter&) = delete;

    void onBuilt() { fitAndReport(); }
    void onResized() { fitAndReport(); }
    void onPointerReleased() { fitAndReport(); }
    // Fits only when the request differs from the previous one.
    void onPaneAskChanged(const PaneAsk& request);

    // Fits now and reports two frames later; a later fit restarts the wait.
    void fitAndReport();
    bool reportPending() const { return m_frameTimer != 0; }

private:
    void frame(int framesLeft);

    core::Timers& m_timers;
    std::function<void()> m_fit;
    std::function<void()> m_report;
    core::TimerId m_frameTimer = 0;
    std::optional<PaneAsk> m_lastAsk;
};

} // namespace talvo::view
