/*
 * Builds the chart page's status tracker, bar and chip, and keeps both views current from the
 * tracker's changes. The tracker is parented to this object and the chip to the chart host. The
 * bar has no parent: setShown hands it to the frame's status slot and takes it back, and the
 * destructor gives up any claim before deleting the bar.
 */
#include "ui/chart/ChartStatusLink.h"

#include "ui/frame/FrameServices.h"
#include "ui/frame/StatusSlot.h"

namespace talvo::chart {

namespace {
constexpr int kChipTopMarginPx = 12;
}

ChartStatusLink::ChartStatusLink(frame::FrameServices& services, QWidget* chartHost, QObject* parent)
    : QObject(parent)
    , m_slot(services.statusSlot)
    , m_tracker(new status::ChartStatusTracker(services.timers, this))
    , m_bar(new status::ChartStatusBar)
    , m_chip(new status::ChartStatusChip(chartHost))
{
    m_bar->hide();
    m_chip->keepAtTopCentre(kChipTopMarginPx);
    m_tracker->followNetwork(services.network);
    m_tracker->followRateLimit(services.countdown);
    connect(m_tracker, &status::ChartStatusTracker::changed, m_bar, &status::ChartStatusBar::setStatus);
    connect(m_tracker, &status::ChartStatusTracker::changed, m_chip, &status::ChartStatusChip::setStatus);
    // Both views are given the current status at once, so they do not wait for the tracker's first
    // changed signal.
    m_bar->setStatus(m_tracker->status());
    m_chip->setStatus(m_tracker->status());
}

ChartStatusLink::~ChartStatusLink()
{
    // The slot is released while the bar still exists. setShown returns early when nothing was
    // claimed.
    setShown(false);
    delete m_bar.data();
}

void ChartStatusLink::setShown(bool shown)
{
    // The bar lives in the frame's status bar, which may have gone first; a claim made is always
    // given back.
    if (shown == m_claimed || (shown && !m_bar))
        return;
    m_claimed = shown;
    if (shown)
        m_slot.claim(m_bar);
    else
        m_slot.release(m_bar);
}

} // namespace talvo::chart
