#pragma once
// Which indicator the chart page emphasises. A code pointed at in the legend or the panel wins
// over the line under the chart's pointer; only visible codes that draw a line can be focused,
// and nothing is while the `focus` setting is off. A forward line is focused only when the
// focus came from the chart's pointer on that line and the code's want holds its lead.

#include "ui/chart/legend/LegendState.h"
#include "ui/indicators/ChartIndicator.h"
#include "ui/market/ChartStore.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace talvo::chart {

struct FocusPointers final {
    std::optional<QString> pointedCode; // a legend item or a panel row
    std::optional<QString> chartKey;    // the chart's line key: a code, or a code, "#" and a lead
};

struct ResolvedFocus final {
    std::optional<QString> code;
    std::optional<int> forwardLead; // the focused forward line of `code`
    // The chart's key of the focused forward line.
    std::optional<QString> forwardKey() const;
    bool operator==(const ResolvedFocus&) const = default;
};

ResolvedFocus resolveFocus(bool focusOn, const FocusPointers& pointers,
                           const QList<indicators::ChartIndicator>& catalog, const QSet<QString>& visible,
                           const market::ForwardWants& wants);

// The legend's row of the focused forward line: its draw-at and its error at the hovered time, else
// at the line's last point. None without a focused forward line.
std::optional<legend::ForwardFocus> legendForwardFocus(const ResolvedFocus& focus, const market::ChartStore* store,
                                                       const market::ForwardWants& wants,
                                                       std::optional<qint64> hoverSec);

} // namespace talvo::chart
