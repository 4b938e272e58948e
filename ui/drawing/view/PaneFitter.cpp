/*
 * Links the pane layout to the canvas and schedules fitting. fitAndReport calls the fit callback
 * at once, then frame(2) waits one display frame and fits again, then waits another and calls the
 * report callback. m_frameTimer holds whichever wait is pending, and a new fitAndReport cancels it
 * and starts over, so a burst of triggers reports once.
 */
#include "ui/drawing/view/PaneFitter.h"

#include "ui/drawing/canvas/ChartModel.h"

namespace talvo::view {

std::vector<PaneBox> paneBoxes(const std::vector<int>& measuredHeightsPx, const PaneLayout& layout)
{
    std::vector<PaneBox> boxes;
    int top = 0;
    for (std::size_t i = 0; i < measuredHeightsPx.size(); ++i) {
        // Without a matching sub-pane entry, a box keeps the price id and the Open state.
        PaneBox box{QStringLiteral("price"), top, measuredHeightsPx[i], PaneState::Open};
        if (i > 0 && i - 1 < layout.subPanes.size()) {
            box.id = layout.subPanes[i - 1].id;
            box.state = layout.subPanes[i - 1].state;
        }
        boxes.push_back(box);
        // One pixel is added per separator: heights {300, 100, 80} give tops 0, 301 and 402.
        top += measuredHeightsPx[i] + 1;
    }
    return boxes;
}

std::vector<PaneBox> paneBoxes(const canvas::CanvasLayout& canvasLayout, const PaneLayout& layout)
{
    std::vector<int> heights;
    for (const QRect& pane : canvasLayout.panes)
        heights.push_back(pane.height());
    return paneBoxes(heights, layout);
}

void applyPaneLayout(canvas::ChartModel& model, const PaneLayout& layout)
{
    const std::vector<double> weights = paneHeightWeights(layout);
    for (int pane = 0; pane < model.paneCount() && pane < int(weights.size()); ++pane) {
        // Unchanged panes are left alone: a fit follows every pointer release, and each change repaints.
        if (model.pane(pane).heightWeight != weights[std::size_t(pane)])
            model.setPaneHeightWeight(pane, weights[std::size_t(pane)]);
        // The price pane always shows its labels.
        const bool open = pane == 0 || layout.subPanes[std::size_t(pane - 1)].state == PaneState::Open;
        if (model.pane(pane).priceScale.labelsVisible() != open)
            model.priceScale(pane).setLabelsVisible(open);
    }
}

PaneFitter::PaneFitter(core::Timers& timers, std::function<void()> fit, std::function<void()> report)
    : m_timers(timers)
    , m_fit(std::move(fit))
    , m_report(std::move(report))
{
}

PaneFitter::~PaneFitter()
{
    // The pending timer's callback captures this, so it is cancelled before the object goes.
    m_timers.cancel(m_frameTimer);
}

void PaneFitter::onPaneAskChanged(const PaneAsk& request)
{
    // The first request always fits, since m_lastAsk starts empty.
    if (m_lastAsk == request)
        return;
    m_lastAsk = request;
    fitAndReport();
}

void PaneFitter::fitAndReport()
{
    m_timers.cancel(m_frameTimer);
    m_frameTimer = 0;
    if (m_fit)
        m_fit();
    frame(2);
}

void PaneFitter::frame(int framesLeft)
{
    m_frameTimer = m_timers.once(kDisplayFrameMs, [this, framesLeft] {
        // Cleared before frame(1) stores the next wait, so reportPending stays true across both
        // frames.
        m_frameTimer = 0;
        if (framesLeft == 2) {
            if (m_fit)
                m_fit();
            frame(1);
        } else if (m_report) {
            m_report();
        }
    });
}

} // namespace talvo::view
