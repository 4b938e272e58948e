/*
 * Works out the focused code from the legend or panel pointer and the chart pointer's line key,
 * and builds the legend row of a focused forward line. resolveFocus takes the code from the
 * legend's rule and adds a forward lead only when the chart's key supplied that code.
 * legendForwardFocus then reads that line's error from the store at the hovered time or at the
 * line's last point.
 */
#include "ui/chart/ChartFocus.h"

#include "ui/chart/legend/LegendLayout.h"
#include "ui/indicators/ForwardErrors.h"
#include "ui/indicators/ForwardLeads.h"

#include <algorithm>

namespace talvo::chart {

std::optional<QString> ResolvedFocus::forwardKey() const
{
    if (!code || !forwardLead)
        return std::nullopt;
    return indicators::lineKey(*code, *forwardLead);
}

ResolvedFocus resolveFocus(bool focusOn, const FocusPointers& pointers,
                           const QList<indicators::ChartIndicator>& catalog, const QSet<QString>& visible,
                           const market::ForwardWants& wants)
{
    const indicators::ParsedLineKey chartLine = indicators::parseLineKey(pointers.chartKey);
    ResolvedFocus focus;
    focus.code = legend::resolvedFocus(focusOn, pointers.pointedCode, chartLine.code, catalog, visible);
    // When the legend pointer and the chart key name the same code, the legend counts as the
    // source and no lead is set.
    const bool fromChart = focus.code && focus.code == chartLine.code && focus.code != pointers.pointedCode;
    if (!fromChart || !chartLine.k)
        return focus;
    const auto want = wants.find(*focus.code);
    // Example: key "X#3" with the want's leads {1, 3} focuses lead 3. With leads {1, 2} only the
    // code is focused.
    if (want != wants.end() &&
        std::find(want->second.leads.begin(), want->second.leads.end(), *chartLine.k) != want->second.leads.end())
        focus.forwardLead = chartLine.k;
    return focus;
}

std::optional<legend::ForwardFocus> legendForwardFocus(const ResolvedFocus& focus, const market::ChartStore* store,
                                                       const market::ForwardWants& wants,
                                                       std::optional<qint64> hoverSec)
{
    if (!focus.code || !focus.forwardLead)
        return std::nullopt;
    const auto want = wants.find(*focus.code);
    if (want == wants.end())
        return std::nullopt;
    // The row starts without an error and with the want's draw-at.
    legend::ForwardFocus row{*focus.code, *focus.forwardLead, std::nullopt, want->second.at};
    const auto codeSpec = indicators::forwardSpec(row.code);
    // Without a store, forward data or a spec for the code, the row still shows, only without an
    // error.
    if (!store || !store->fwd || !codeSpec)
        return row;
    const auto state = store->fwd->find(row.code);
    const auto values = store->ind.find(row.code);
    if (state == store->fwd->end() || values == store->ind.end())
        return row;
    const auto line = state->second.lines.find(row.k);
    if (line == state->second.lines.end() || line->second.empty())
        return row;
    // Without a hovered time, the error is read at the line's last point.
    const qint64 time = hoverSec.value_or(line->second.back().time);
    if (const auto value = indicators::forwardValueAt(line->second, values->second.line, time, row.k, *codeSpec,
                                                      state->second.at, state->second.finalTime))
        row.error = value->error;
    return row;
}

} // namespace talvo::chart
