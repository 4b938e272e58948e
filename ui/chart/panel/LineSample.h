#pragma once
// The small marks before indicator names: a line in the indicator's dash, a band box for a
// channel with own band colours, a dotted tail for a predicting indicator, and the up/down
// triangles of a signal-only one.

#include "ui/indicators/ChartIndicator.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace talvo::panel {

inline constexpr int kPanelSampleWidthPx = 12;
inline constexpr int kPredictionTailWidthPx = 8;

struct SampleColours final {
    QColor up;
    QColor down;
};

// A 2 px line of `dash` across `width` px, vertically centred at `y`.
void paintLine(QPainter& painter, qreal x, qreal y, qreal width, indicators::Dash dash, const QColor& colour);

// Whether a channel shows the band box rather than a line.
bool showsBandSample(const indicators::ChartIndicator& indicator);

// The panel's sample of `indicator` starting at `left`, centred at `y`; returns its width.
qreal paintPanelSample(QPainter& painter, qreal left, qreal y, const indicators::ChartIndicator& indicator,
                       const SampleColours& colours);
// The width paintPanelSample() takes (for layout without painting).
int panelSampleWidth(const indicators::ChartIndicator& indicator);

} // namespace talvo::panel
