/*
 * Holds one view plus a pending-band flag. adopt replaces the view on a new key and marks the band
 * pending. keep takes the user's view and clears the flag. resolve finishes the band once the plot
 * has a width.
 */
#include "ui/drawing/view/ViewAdoption.h"

#include "ui/drawing/view/ViewMechanics.h"

namespace talvo::view {

bool ViewAdoption::adopt(const QString& viewKey, const ChartView& view)
{
    if (m_viewKey == viewKey)
        return false;
    m_viewKey = viewKey;
    m_view = clampedView(view);
    m_bandPending = true;
    return true;
}

void ViewAdoption::keep(const ChartView& view)
{
    m_view = clampedView(view);
    m_bandPending = false;
}

std::optional<ChartView> ViewAdoption::resolve(std::optional<double> futureBand, double plotWidthPx)
{
    if (!m_view)
        return std::nullopt;
    if (m_bandPending) {
        if (const auto banded = withFutureBand(*m_view, futureBand, plotWidthPx)) {
            m_view = *banded;
            m_bandPending = false;
        }
    }
    return m_view;
}

} // namespace talvo::view
