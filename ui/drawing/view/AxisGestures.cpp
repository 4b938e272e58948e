/*
 * Maps pointer positions on the canvas layout to the price and time axes, and turns a vertical
 * drag on the price axis into a new top margin. PriceAxisDrag::press records the clamped starting
 * margin, the pane height and the press y. move feeds the offset from that y to
 * MarginDrag::marginAt, and release clears the drag. Each reset helper replaces only its own
 * axis's share of the view.
 */
#include "ui/drawing/view/AxisGestures.h"

#include <cmath>

namespace talvo::view {
namespace {

constexpr double kMarginPerPaneHeight = 0.6;

} // namespace

ChartView priceAxisResetView(const ChartView& current, const ChartView& defaultView)
{
    return {current.barSpacing, current.futureBars, defaultView.margin};
}

ChartView timeAxisResetView(double currentMargin, const ChartView& defaultView)
{
    return {defaultView.barSpacing, defaultView.futureBars, currentMargin};
}

double MarginDrag::marginAt(double dyPx) const
{
    // A pane height that is not positive (NaN included), or a non-finite offset, keeps the start
    // margin. For example, start 0.08 with a 500 px pane and a drag 100 px down gives 0.20; a drag
    // 200 px up gives −0.16, which is clamped to 0.
    if (!(paneHeightPx > 0) || !std::isfinite(dyPx))
        return clampMargin(startMargin);
    return clampMargin(startMargin + dyPx / paneHeightPx * kMarginPerPaneHeight);
}

std::optional<double> priceAxisAt(const canvas::CanvasLayout& layout, QPointF point)
{
    if (layout.panes.empty())
        return std::nullopt;
    const QRect& price = layout.panes.front();
    // The first pane is the price pane. Its axis is the strip from plotWidth to the canvas's right
    // edge, and both tests are half-open.
    const bool onAxis = point.x() >= layout.plotWidth && point.x() < layout.size.width();
    const bool inPane = point.y() >= price.top() && point.y() < price.top() + price.height();
    if (!onAxis || !inPane)
        return std::nullopt;
    return double(price.height());
}

bool onTimeAxis(const canvas::CanvasLayout& layout, QPointF point)
{
    if (layout.panes.empty())
        return false;
    const QRect& last = layout.panes.back();
    return point.y() >= last.top() + last.height() && point.y() < layout.size.height() && point.x() >= 0 &&
           point.x() < layout.plotWidth;
}

bool PriceAxisDrag::press(const canvas::CanvasLayout& layout, QPointF point, double currentMargin)
{
    const std::optional<double> paneHeight = priceAxisAt(layout, point);
    if (!paneHeight) {
        // A press off the axis also drops any drag still recorded.
        m_drag.reset();
        return false;
    }
    m_drag = MarginDrag{clampMargin(currentMargin), *paneHeight};
    m_startY = point.y();
    return true;
}

std::optional<double> PriceAxisDrag::move(QPointF point) const
{
    if (!m_drag)
        return std::nullopt;
    return m_drag->marginAt(point.y() - m_startY);
}

bool PriceAxisDrag::release()
{
    const bool wasActive = m_drag.has_value();
    m_drag.reset();
    return wasActive;
}

} // namespace talvo::view
