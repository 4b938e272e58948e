#pragma once
// The pieces of the magnifier's small chart: a one-indicator composition with the indicator in a
// pane of its own, the read-out at a time, and the first view spanning the recent periods and the
// predictions.

#include "ui/drawing/ChartInputs.h"

#include <optional>
#include <vector>

namespace talvo::legend {

inline const QString kMagnifierPaneId = QStringLiteral("mag");
inline constexpr int kMagnifierPastPeriods = 120;

// The indicator alone in its pane under a thin price pane; a bounded indicator keeps its fixed
// range and draws 0 decimals.
drawing::ChartComposition magnifierComposition(const indicators::ChartIndicator& indicator, int priceDecimals);

// The view from 120 periods before the now time to the later of one period after it and the last
// point of every prediction line, over a plot `plotWidthPx` wide; none without a now time.
std::optional<view::ChartView> magnifierView(const market::ChartStore& store, const QString& code, qint64 tfSec,
                                             double plotWidthPx);

struct ReadoutLead final {
    int k = 0;
    std::optional<double> value;
};

struct Readout final {
    std::optional<qint64> timeSec;
    std::optional<double> value; // the indicator's value at the time
    bool predicted = false;      // the value is the current prediction's
    std::vector<ReadoutLead> leads;
    bool loading = false; // leads asked but no forward state (or an empty cover) yet
};

// The read-out at the hovered time, else at the time of the line's last point.
Readout magnifierReadout(const market::ChartStore& store, const QString& code, std::optional<qint64> hoverSec,
                         const std::vector<int>& askedLeads);

} // namespace talvo::legend
