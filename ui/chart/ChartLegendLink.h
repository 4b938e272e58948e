#pragma once
// Puts the legend over the chart's panes and the tooltip at its crosshair: fed from the chart
// driver's inputs, the store and the chart's hover and layout reports.

#include "ui/chart/legend/ChartLegend.h"
#include "ui/chart/legend/ChartTooltip.h"
#include "ui/core/Timers.h"
#include "ui/drawing/ChartInputs.h"
#include "ui/market/Instrument.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace talvo::chart {

class ChartDriver;

class ChartLegendLink final : public QObject {
    Q_OBJECT
public:
    ChartLegendLink(QWidget* chartHost, core::Timers& timers, QObject* parent = nullptr);

    legend::ChartLegend& legend() { return *m_legend; }
    legend::ChartTooltip& tooltip() { return *m_tooltip; }

    // The driver's catalog, panes, visible codes and settings, with the instrument's head.
    void follow(const ChartDriver& driver, const widgets::DesignTokens& tokens,
                const std::optional<market::Instrument>& instrument);
    void setStore(const market::ChartStore* store, const std::optional<market::FormingBar>& forming);
    void setTimeZone(const QString& ianaName);
    void setFocusedCode(const std::optional<QString>& code);
    void setForwardFocus(const std::optional<legend::ForwardFocus>& focus);

    void hover(const std::optional<drawing::HoverPoint>& point);
    void layout(const std::vector<drawing::PaneBox>& boxes, int relieved);

private:
    // Both live on the chart's host, which may go first.
    QPointer<legend::ChartLegend> m_legend;
    QPointer<legend::ChartTooltip> m_tooltip;
    legend::TooltipOptions m_tooltipOptions;
};

} // namespace talvo::chart
