#pragma once
// What the tooltip at the crosshair shows: its head (times, OHLC, the prediction label) and one
// row per mark inside the hovered candle and per indicator value, and where it sits.

#include "ui/chart/legend/LegendState.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace talvo::legend {

struct TooltipRow final {
    indicators::ChartIndicator indicator;
    QString glyph; // a mark row's "▲"/"▼"/"△"/"▽"; empty for a value row
    QColor glyphColour;
    bool faded = false; // a withdrawn mark
    QString name;
    QString value;
    bool predicted = false; // a value of the current prediction, drawn with a dotted sample
};

struct TooltipContent final {
    QString time;                   // date and time in the user's zone with its UTC offset
    QString exchange;               // the exchange's time and city, when it has a zone
    std::optional<market::Bar> bar; // on the price pane and not in the future
    bool prediction = false;        // the hovered time is after the store's now time
    std::vector<TooltipRow> rows;
};

struct TooltipOptions final {
    bool showFuture = true;
    int priceDecimals = 2;
};

TooltipContent tooltipContent(const LegendState& state, const TooltipOptions& options);

// The tooltip's top-left corner for a pointer at (x, y) over an area of `area` (1000 × 600 until
// measured) with `rows` rows.
QPoint tooltipPosition(double x, double y, int rows, QSize area);

} // namespace talvo::legend
