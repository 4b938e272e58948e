#pragma once
// The chart page's status: the status bar's page slot while the chart is on screen, and the chip
// over the chart, both kept current from the data feed, the heatmap, the network and the
// rate-limit pause.

#include "ui/chart/status/ChartStatusBar.h"
#include "ui/chart/status/ChartStatusChip.h"
#include "ui/chart/status/ChartStatusTracker.h"

#include <QObject>
#include <QPointer>

namespace talvo::frame {
struct FrameServices;
class StatusSlot;
} // namespace talvo::frame

namespace talvo::chart {

class ChartStatusLink final : public QObject {
    Q_OBJECT
public:
    ChartStatusLink(frame::FrameServices& services, QWidget* chartHost, QObject* parent = nullptr);
    ~ChartStatusLink() override;

    // Claims the status bar's slot while shown, gives it back when not.
    void setShown(bool shown);

    status::ChartStatusTracker& tracker() { return *m_tracker; }
    status::ChartStatusBar* bar() const { return m_bar; }
    status::ChartStatusChip* chip() const { return m_chip; }

private:
    frame::StatusSlot& m_slot;
    status::ChartStatusTracker* m_tracker;
    // The slot places the bar in the frame's status bar; it stays ours.
    QPointer<status::ChartStatusBar> m_bar;
    QPointer<status::ChartStatusChip> m_chip;
    bool m_claimed = false;
};

} // namespace talvo::chart
