#include "ui/drawing/view/PaneFitter.h"

namespace talvo::view {

std::vector<PaneBox> paneBoxes(const std::vector<int>& measuredHeightsPx, const PaneLayout& layout)
{
    std::vector<PaneBox> boxes;
    int top = 0;
    for (std::size_t i = 0; i < measuredHeightsPx.size(); ++i) {
        PaneBox box{QStringLiteral("price"), top, measuredHeightsPx[i], PaneState::Open};
        if (i > 0 && i - 1 < layout.subPanes.size()) {
            box.id = layout.subPanes[i - 1].id;
            box.state = layout.subPanes[i - 1].state;
        }
        boxes.push_back(box);
        top += measuredHeightsPx[i] + 1;
    }
    return boxes;
}

PaneFitter::PaneFitter(core::Timers& timers, std::function<void()> fit, std::function<void()> report)
    : m_timers(timers)
    , m_fit(std::move(fit))
    , m_report(std::move(report))
{
}

PaneFitter::~PaneFitter()
{
    m_timers.cancel(m_frameTimer);
}

void PaneFitter::onPaneAskChanged(const PaneAsk& request)
{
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
