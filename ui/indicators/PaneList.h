#pragma once
// The chart's panes, top to bottom, for the visible indicators under an oscillator layout, and
// the guide lines of each pane.

#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/OscLayout.h"
#include "ui/indicators/Texts.h"

#include <QList>
#include <QSet>
#include <QString>

namespace talvo::indicators {

struct PaneSpec final {
    QString id;
    QString label;         // the legend strip's label; empty for the price pane
    double stretch = 1;    // relative height weight
    bool bounded = false;  // a fixed value range
    bool isSigned = false; // −100 … 100 instead of 0 … 100

    friend bool operator==(const PaneSpec&, const PaneSpec&) = default;
};

// Starts with the price pane, then the oscillator panes of the layout that a visible indicator
// is placed in, then the ATR pane when used. `indicators` are in catalog order with their panes
// (which already follow the curve switch).
QList<PaneSpec> paneList(const QList<ChartIndicator>& indicators, const QSet<QString>& visibleCodes, OscLayout layout,
                         const TextOf& text);

// Guide values while guides are on: 0 on a signed pane, 10 and 90 on another bounded pane.
QList<double> guideValues(const PaneSpec& pane, bool guidesOn);

} // namespace talvo::indicators
