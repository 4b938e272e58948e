/*
 * Passes the chart driver's state, the store, time zone, focus, hover and layout to the legend and
 * the tooltip. Both widgets sit on the chart host and are held by QPointer, so every method checks
 * them first and does nothing once they are gone. follow also keeps the tooltip options that hover
 * uses, so a hover before any follow uses default options.
 */
#include "ui/chart/ChartLegendLink.h"

#include "ui/chart/ChartDriver.h"

namespace talvo::chart {

ChartLegendLink::ChartLegendLink(QWidget* chartHost, core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_legend(new legend::ChartLegend(chartHost, timers))
    , m_tooltip(new legend::ChartTooltip(chartHost))
{
}

void ChartLegendLink::setTimeZone(const QString& ianaName)
{
    if (m_legend)
        m_legend->setTimeZone(ianaName);
}

void ChartLegendLink::setFocusedCode(const std::optional<QString>& code)
{
    if (m_legend)
        m_legend->setFocusedCode(code);
}

void ChartLegendLink::setForwardFocus(const std::optional<legend::ForwardFocus>& focus)
{
    if (m_legend)
        m_legend->setForwardFocus(focus);
}

void ChartLegendLink::layout(const std::vector<drawing::PaneBox>& boxes, int relieved)
{
    if (m_legend)
        m_legend->setLayout(boxes, relieved);
}

void ChartLegendLink::follow(const ChartDriver& driver, const widgets::DesignTokens& tokens,
                             const std::optional<market::Instrument>& instrument)
{
    if (!m_legend)
        return;
    m_legend->setTheme(tokens);
    m_legend->setIndicators(driver.indicators(), driver.composition().panes);
    m_legend->setVisibleCodes(driver.visibleCodes());
    m_legend->setWithdrawn(driver.settings().withdrawn);
    // Minutes times 60 gives seconds. For example, 15 minutes gives 900.
    m_legend->setTimeFrame(qint64(market::minutesOf(driver.timeFrame())) * 60);
    m_legend->setPaneAsk(driver.paneAsk());
    // The head is rebuilt from scratch on each follow.
    legend::LegendHead head;
    head.timeFrame = market::timeFrameText(driver.timeFrame());
    head.priceDecimals = driver.composition().priceDecimals;
    // Without an instrument, the symbol, source and exchange zone keep the head's defaults.
    if (instrument) {
        head.symbol = instrument->symbol;
        head.source = instrument->source;
        head.exchangeZone = instrument->displayTz;
    }
    m_legend->setHead(head);
    m_tooltipOptions = {driver.settings().showFuture, driver.composition().priceDecimals};
}

void ChartLegendLink::setStore(const market::ChartStore* store, const std::optional<market::FormingBar>& forming)
{
    if (!m_legend)
        return;
    m_legend->setData(store, forming);
}

void ChartLegendLink::hover(const std::optional<drawing::HoverPoint>& point)
{
    // A hover needs both widgets, since the tooltip reads the legend's state.
    if (!m_legend || !m_tooltip)
        return;
    m_legend->setHover(point);
    // The tooltip is shown from the legend's state after setHover, so the order of these two calls
    // matters.
    m_tooltip->showFor(m_legend->state(), m_tooltipOptions);
}

} // namespace talvo::chart
