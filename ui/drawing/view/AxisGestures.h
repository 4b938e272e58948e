#pragma once
// The user's gestures on the chart's axes: dragging the price axis sets the price pane's top
// margin, a double click on an axis restores that axis's part of the default view.

#include "ui/drawing/canvas/CanvasLayout.h"
#include "ui/drawing/view/ChartView.h"

#include <QPointF>

#include <optional>

namespace talvo::view {

// Double click on the price axis: only the default margin.
ChartView priceAxisResetView(const ChartView& current, const ChartView& defaultView);
// Double click on the time axis: the default spacing and future bars with the current margin.
ChartView timeAxisResetView(double currentMargin, const ChartView& defaultView);

// A margin drag on the price axis: dragging down by the pane's height adds 0.6 (squeezing the candles).
struct MarginDrag {
    double startMargin = kDefaultMargin;
    double paneHeightPx = 0;

    double marginAt(double dyPx) const;
};

// The price pane's height when the point lies on the price pane's axis.
std::optional<double> priceAxisAt(const canvas::CanvasLayout& layout, QPointF point);
// Whether the point lies on the time axis (below the last pane, left of the price axis).
bool onTimeAxis(const canvas::CanvasLayout& layout, QPointF point);

// A left-button drag that starts on the price pane's axis (where the cursor is the vertical-resize
// one): each move gives the new margin; the release ends it, and the caller reports the view.
class PriceAxisDrag final {
public:
    // Starts when the press lies on the price pane's axis; returns whether it did.
    bool press(const canvas::CanvasLayout& layout, QPointF point, double currentMargin);
    // The margin for the pointer at `point`, or none when no drag is running.
    std::optional<double> move(QPointF point) const;
    // Ends the drag; returns whether one was running.
    bool release();
    bool active() const { return m_drag.has_value(); }

private:
    std::optional<MarginDrag> m_drag;
    double m_startY = 0;
};

} // namespace talvo::view
