#pragma once
// The vertical axis model of one pane: margins, an automatic or fixed value range, value <-> y,
// tick values and the label formatter.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <QString>

#include <functional>
#include <vector>

namespace talvo::canvas {

using PriceFormatter = std::function<QString(double value)>;

class PriceScale final {
public:
    PriceScale();

    // Margins are shares of the pane height kept free above and below the range.
    void setMargins(double top, double bottom);
    double topMargin() const { return m_topMargin; }
    double bottomMargin() const { return m_bottomMargin; }

    bool autoScale() const { return m_autoScale; }
    void setAutoScale(bool on) { m_autoScale = on; }
    // A fixed range turns autoscale off.
    void setFixedRange(ValueRange range);
    // What autoscale found over the visible bars; ignored while the range is fixed.
    void applyAutoRange(std::optional<ValueRange> range);
    ValueRange range() const { return m_range; }

    double height() const { return m_heightPx; }
    void setHeight(double heightPx) { m_heightPx = std::max(0.0, heightPx); }

    double valueToY(double value) const;
    double yToValue(double y) const;

    // Stretches the range around its middle (factor > 1 shows more values); fixes the range.
    void scaleBy(double factor);

    // Round tick values at least minSpacingPx apart, inside the visible range.
    std::vector<double> ticks(double minSpacingPx) const;

    // Tick labels on the axis (value labels of series and price lines are not affected).
    bool labelsVisible() const { return m_labelsVisible; }
    void setLabelsVisible(bool visible) { m_labelsVisible = visible; }

    void setPrecision(int decimals);
    int precision() const { return m_precision; }
    void setFormatter(PriceFormatter formatter) { m_formatter = std::move(formatter); }
    QString format(double value) const;

private:
    // The range with the margins added, so that y is linear over the whole height.
    ValueRange paddedRange() const;

    double m_topMargin = 0.1;
    double m_bottomMargin = 0.1;
    bool m_autoScale = true;
    ValueRange m_range{0, 1};
    double m_heightPx = 0;
    int m_precision = 2;
    bool m_labelsVisible = true;
    PriceFormatter m_formatter;
};

} // namespace talvo::canvas
