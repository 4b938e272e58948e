#pragma once
// The chart page's top bar, left to right: the instrument picker, the time frame (a segmented
// control, or a compact drop-down when the bar is too narrow for it), the last price and change,
// the tabs, the LIVE/REPLAY badge and the indicator panel button.

#include "ui/market/TimeFrame.h"

#include <QWidget>

class QComboBox;
class QToolButton;

namespace talvo::widgets {
class SegmentedControl;
}

namespace talvo::top {

class ChartTabs;
class InstrumentPicker;
class LastPriceLabel;
class ModeBadge;

class ChartTopBar final : public QWidget {
    Q_OBJECT
public:
    explicit ChartTopBar(QWidget* parent = nullptr);

    InstrumentPicker* picker() const { return m_picker; }
    ChartTabs* tabs() const { return m_tabs; }
    LastPriceLabel* lastPrice() const { return m_lastPrice; }
    ModeBadge* badge() const { return m_badge; }
    QToolButton* panelButton() const { return m_panelButton; }
    widgets::SegmentedControl* timeFrames() const { return m_timeFrames; }
    QComboBox* compactTimeFrames() const { return m_compactTimeFrames; }

    void setTimeFrame(market::TimeFrame tf);
    void setPanelShown(bool shown);
    // Whether the time frames show as the compact drop-down.
    bool compact() const { return m_compact; }

signals:
    void timeFramePicked(talvo::market::TimeFrame tf);
    void panelToggled(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setCompact(bool compact);
    int widthForSegments() const;

    InstrumentPicker* m_picker;
    widgets::SegmentedControl* m_timeFrames;
    QComboBox* m_compactTimeFrames;
    LastPriceLabel* m_lastPrice;
    ChartTabs* m_tabs;
    ModeBadge* m_badge;
    QToolButton* m_panelButton;
    bool m_compact = false;
};

} // namespace talvo::top
