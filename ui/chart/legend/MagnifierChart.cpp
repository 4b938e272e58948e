/*
 * Builds the pieces of the magnifier's small chart from the store. The composition holds one copy
 * of the indicator in its own pane below a nearly flat price pane. The first view sets a bar
 * spacing that fits the past periods plus the future span into the plot width. The read-out gives
 * the indicator and its forward leads at one time. None of these functions keeps state between
 * calls.
 */
#include "ui/chart/legend/MagnifierChart.h"

#include "ui/chart/legend/LegendValues.h"

#include <algorithm>
#include <cmath>

namespace talvo::legend {

namespace {

// The price pane stays a sliver: the candles only give the small chart its times.
constexpr double kPriceStretch = 0.02;

} // namespace

drawing::ChartComposition magnifierComposition(const indicators::ChartIndicator& indicator, int priceDecimals)
{
    drawing::ChartComposition composition;
    indicators::ChartIndicator alone = indicator;
    // The copy moves to the magnifier pane with width 2; the caller's indicator is left unchanged.
    alone.pane = kMagnifierPaneId;
    alone.width = 2;
    if (alone.bounded)
        alone.precision = 0;
    composition.catalog = {alone};
    composition.panes = {
        indicators::PaneSpec{QStringLiteral("price"), QString(), kPriceStretch, false, false},
        indicators::PaneSpec{kMagnifierPaneId, indicator.name, 1, indicator.bounded, indicator.isSigned}};
    composition.priceDecimals = priceDecimals;
    return composition;
}

std::optional<view::ChartView> magnifierView(const market::ChartStore& store, const QString& code, qint64 tfSec,
                                             double plotWidthPx)
{
    // Without a now time, a positive time frame and a positive width there is nothing to scale.
    if (!store.nowTime || tfSec <= 0 || plotWidthPx <= 0)
        return std::nullopt;
    // The view reaches at least one period beyond the now time, and any fan line that ends later
    // stretches it.
    qint64 lastSec = *store.nowTime + tfSec;
    const auto series = store.ind.find(code);
    if (series != store.ind.end()) {
        const auto later = [&](const market::Series& line) {
            if (!line.empty())
                lastSec = std::max(lastSec, line.back().time);
        };
        if (series->second.current)
            later(series->second.current->middle);
        for (const market::FanLine& fan : series->second.older)
            later(fan.middle);
    }
    // Example: now 3600, tf 3600 and a fan point at 18000 give 4 future bars, so a 400 px plot
    // asks for a spacing of 400 / 124 ≈ 3.2 before clamping.
    const double futureBars = double(lastSec - *store.nowTime) / double(tfSec);
    view::ChartView chartView;
    chartView.futureBars = futureBars;
    chartView.barSpacing = view::clampBarSpacing(plotWidthPx / (kMagnifierPastPeriods + futureBars));
    return view::clampedView(chartView);
}

Readout magnifierReadout(const market::ChartStore& store, const QString& code, std::optional<qint64> hoverSec,
                         const std::vector<int>& askedLeads)
{
    Readout readout;
    const auto series = store.ind.find(code);
    if (series == store.ind.end())
        return readout;
    const market::IndicatorSeries& ind = series->second;
    readout.timeSec = hoverSec;
    if (!readout.timeSec && !ind.line.empty())
        readout.timeSec = ind.line.back().time;
    if (readout.timeSec) {
        readout.value = valueAt(ind.line, *readout.timeSec);
        // A time that the line has no point for falls back to the current prediction's middle
        // line, and the value is then flagged as predicted.
        if (!readout.value && ind.current) {
            readout.value = valueAt(ind.current->middle, *readout.timeSec);
            readout.predicted = readout.value.has_value();
        }
    }
    const market::ForwardState* state = nullptr;
    if (store.fwd) {
        const auto found = store.fwd->find(code);
        if (found != store.fwd->end())
            state = &found->second;
    }
    // Loading is set only when leads were asked and there is no forward state for the code, or its
    // cover is empty.
    readout.loading = !askedLeads.empty() && (!state || state->cover.empty());
    for (const int k : askedLeads) {
        ReadoutLead lead{k, std::nullopt};
        // Every asked lead gets an entry in the asked order, left empty when there is no state, no
        // time or no line for k.
        if (state && readout.timeSec) {
            const auto line = state->lines.find(k);
            if (line != state->lines.end())
                lead.value = valueAt(line->second, *readout.timeSec);
        }
        readout.leads.push_back(lead);
    }
    return readout;
}

} // namespace talvo::legend
