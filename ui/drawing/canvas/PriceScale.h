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
    double topMargin() const { return topMargin_; }
    double bottomMargin() const { return bottomMargin_; }

    bool autoScale() const { return autoScale_; }
    void setAutoScale(bool on) { autoScale_ = on; }
    // A fixed range turns autoscale off.
    void setFixedRange(ValueRange range);
    // What autoscale found over the visible bars; ignored while the range is fixed.
    void applyAutoRange(std::optional<ValueRange> range);
    ValueRange range() const { return range_; }

    double height() const { return heightPx_; }
    void setHeight(double heightPx) { heightPx_ = std::max(0.0, heightPx); }

    double valueToY(double value) const;
    double yToValue(double y) const;

    // Stretches the range around its middle (factor > 1 shows more values); fixes the range.
    void scaleBy(double factor);

    // Round tick values at least minSpacingPx apart, inside the visible range.
    std::vector<double> ticks(double minSpacingPx) const;

    // Tick labels on the axis (value labels of series and price lines are not affected).
    bool labelsVisible() const { return labelsVisible_; }
    void setLabelsVisible(bool visible) { labelsVisible_ = visible; }

    void setPrecision(int decimals);
    int precision() const { return precision_; }
    void setFormatter(PriceFormatter formatter) { formatter_ = std::move(formatter); }
    QString format(double value) const;

private:
    // The range with the margins added, so that y is linear over the whole height.
    ValueRange paddedRange() const;

    double topMargin_ = 0.1;
    double bottomMargin_ = 0.1;
    bool autoScale_ = true;
    ValueRange range_{0, 1};
    double heightPx_ = 0;
    int precision_ = 2;
    bool labelsVisible_ = true;
    PriceFormatter formatter_;
};

} // namespace talvo::canvas
