#pragma once
// Where the parts of the canvas sit: panes stacked by height weight with separators between them,
// the price axis on the right of each pane and the time axis at the bottom.

#include <QRect>
#include <QSize>

#include <vector>

namespace talvo::canvas {

enum class CanvasRegion { None, Pane, PriceAxis, TimeAxis, Separator };

struct CanvasLayout {
    QSize size;
    int plotWidth = 0;
    int priceAxisWidth = 0;
    // Plot rectangles, one per pane, top to bottom.
    std::vector<QRect> panes;
    std::vector<QRect> separators;
    QRect timeAxis;

    QRect priceAxis(int pane) const;
    // The whole row of a pane: plot and price axis.
    QRect paneRow(int pane) const;
    // The region under a point and its pane (or separator index); -1 when none.
    CanvasRegion regionAt(QPoint point, int* pane = nullptr) const;
};

CanvasLayout computeLayout(QSize size, const std::vector<double>& heightWeights, int priceAxisWidth, int timeAxisHeight,
                           int separatorPx);

} // namespace talvo::canvas
