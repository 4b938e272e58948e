/*
 * Tracks which forecast indicator the magnifier drawer shows, and feeds the drawer from the
 * driver, the store, the forward want and the error table. toggle, close and the drawer's close
 * request all go through show, the only place the code changes and codeChanged is emitted. follow
 * closes the drawer when its code no longer qualifies. extendedWants adds the open code's forward
 * want where the driver's wants lack it.
 */
#include "ui/chart/ChartMagnifierLink.h"

#include "ui/chart/ChartDriver.h"
#include "ui/chart/legend/MagnifierDrawer.h"
#include "ui/indicators/ForwardWants.h"

namespace talvo::chart {

ChartMagnifierLink::ChartMagnifierLink(core::Timers& timers, QWidget* parent)
    : QObject(parent)
    , m_drawer(new legend::MagnifierDrawer(timers, parent))
{
    m_drawer->hide();
    connect(m_drawer, &legend::MagnifierDrawer::closeRequested, this, &ChartMagnifierLink::close);
}

void ChartMagnifierLink::toggle(const QString& code)
{
    // Toggling the shown code closes the drawer, and any other code opens it.
    show(m_code == code ? std::nullopt : std::optional(code));
}

void ChartMagnifierLink::close()
{
    show(std::nullopt);
}

void ChartMagnifierLink::show(const std::optional<QString>& code)
{
    // Showing the shown code again changes nothing and emits nothing.
    if (code == m_code)
        return;
    m_code = code;
    if (m_drawer) {
        m_drawer->setVisible(code.has_value());
        if (!code) {
            m_drawer->setIndicator(std::nullopt);
            m_drawer->setStore(nullptr, {}); // the store may go while the drawer is closed
        }
    }
    showErrors(); // the errors are sent again only when they change
    emit codeChanged(code);
}

void ChartMagnifierLink::follow(const ChartDriver& driver, const QString& timeZone)
{
    if (!m_drawer)
        return;
    std::optional<indicators::ChartIndicator> indicator;
    for (const indicators::ChartIndicator& item : driver.indicators()) {
        // Without a code or a match the indicator stays empty. With duplicates, the last match
        // wins.
        if (m_code && item.code == *m_code)
            indicator = item;
    }
    // The drawer shows a forecast item only, and only while the plan has forward lines; before the
    // catalog arrived nothing is known yet.
    const bool stillShown =
        indicator && indicators::isForecastItem(*indicator, driver.visibleCodes()) && driver.forwardAccess().lines;
    if (m_code && !stillShown && !driver.indicators().isEmpty()) {
        close();
        return;
    }
    // Each follow hands the drawer the driver's current theme, frame, decimals and future setting
    // again.
    m_drawer->setTheme(driver.theme());
    m_drawer->setTimeZone(timeZone);
    m_drawer->setTimeFrame(qint64(market::minutesOf(driver.timeFrame())) * 60);
    m_drawer->setPriceDecimals(driver.composition().priceDecimals);
    m_drawer->setShowFuture(driver.settings().showFuture);
    m_drawer->setIndicator(indicator);
}

void ChartMagnifierLink::setStore(const market::ChartStore* store, const std::vector<qint64>& futureTimes)
{
    // While the drawer is closed, stores are not passed on.
    if (m_drawer && m_code)
        m_drawer->setStore(store, futureTimes);
}

void ChartMagnifierLink::setForward(const std::optional<market::ForwardWant>& want)
{
    if (m_drawer)
        m_drawer->setForward(want);
}

void ChartMagnifierLink::setErrors(const QHash<QString, std::vector<indicators::LeadError>>& errors)
{
    m_errors = errors;
    showErrors();
}

void ChartMagnifierLink::showErrors()
{
    if (!m_drawer || !m_code)
        return;
    QHash<int, double> byLead;
    for (const indicators::LeadError& error : m_errors.value(*m_code)) {
        // Leads without a mean absolute error are left out, and a later error for the same lead
        // overwrites an earlier one.
        if (error.mae)
            byLead.insert(error.k, *error.mae);
    }
    m_drawer->setLeadErrors(byLead);
}

market::ForwardWants ChartMagnifierLink::extendedWants(const ChartDriver& driver) const
{
    market::ForwardWants wants = driver.forwardWants();
    if (!m_code)
        return wants;
    const market::ForwardWants extra =
        indicators::forwardWants(driver.settings().forward, driver.forwardAccess(), {*m_code});
    // try_emplace keeps the driver's own want for a code and adds the extra one only where none
    // exists.
    for (const auto& [code, want] : extra)
        wants.try_emplace(code, want);
    return wants;
}

} // namespace talvo::chart
