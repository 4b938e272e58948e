#pragma once
// The tooltip at the crosshair while the pointer is over the chart: the hovered time, the bar's
// OHLC or "Prediction", the marks inside the hovered candle and the indicator values there.

#include "ui/chart/legend/TooltipContent.h"

#include <QWidget>

namespace talvo::legend {

class ChartTooltip final : public QWidget {
    Q_OBJECT
public:
    // A child of `chartHost`, placed in its coordinates; hidden while nothing is hovered.
    explicit ChartTooltip(QWidget* chartHost);

    // Fills and places the tooltip from the legend's state (hover, store, catalog, colours).
    void showFor(const LegendState& state, const TooltipOptions& options);
    const TooltipContent& content() const { return m_content; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList headLines() const;

    TooltipContent m_content;
    LegendColours m_colours;
    int m_priceDecimals = 2;
};

} // namespace talvo::legend
