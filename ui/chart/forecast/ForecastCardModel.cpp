/*
 * Builds the plain ForecastCardModel a card draws from. It finds the indicator's series and
 * forward state in the store and takes the last value. Once the store has a now time, the series
 * exists and the code has a forward spec, it fills the small chart's range and lines, the
 * prediction state with its turn dots, and the then-and-now rows through the ForecastMath helpers.
 * Each early return leaves the later fields at their defaults (loading true, lines Loading), so
 * the result shows how far the data got. The lines are pushed in a fixed order: older predictions,
 * forward lines, the final line, then the current prediction.
 */
#include "ui/chart/forecast/ForecastCardModel.h"

#include <algorithm>
#include <cmath>

namespace talvo::forecast {

namespace {

// Bounded indicators get a fixed y range of 0 to 100, or −100 to 100 when signed, instead of one
// fitted to the data.
constexpr double kBoundedTop = 100;
constexpr double kFinalWidthPx = 2;
constexpr double kForwardWidthPx = 1;

// Copies every series point into a chart point whose x is the epoch second as a double; the dash
// defaults to empty.
SmallLine lineOf(const market::Series& series, const QColor& colour, double widthPx, double opacity,
                 const QVector<qreal>& dash = {})
{
    SmallLine line;
    line.colour = colour;
    line.widthPx = widthPx;
    line.opacity = opacity;
    line.dash = dash;
    line.points.reserve(series.size());
    for (const market::SeriesPoint& point : series)
        line.points.push_back(ChartPoint{double(point.time), point.value});
    return line;
}

// Gives null both when the store holds no forward states at all and when it holds none for this
// code, so callers treat the two cases alike.
const market::ForwardState* forwardStateOf(const market::ChartStore& store, const QString& code)
{
    if (!store.fwd)
        return nullptr;
    const auto found = store.fwd->find(code);
    return found == store.fwd->end() ? nullptr : &found->second;
}

} // namespace

// A code without a forward spec has no leads; otherwise the QList from leadsToAsk is copied into a
// vector in the same order.
std::vector<int> cardLeads(const indicators::ForwardPrefs& prefs, const QString& code)
{
    const std::optional<ForwardSpec> forward = indicators::forwardSpec(code);
    if (!forward)
        return {};
    const QList<int> leads = indicators::leadsToAsk(*forward, indicators::chosenLeads(prefs, code, *forward));
    return std::vector<int>(leads.begin(), leads.end());
}

ForecastCardModel forecastCardModel(const ForecastCardInputs& inputs)
{
    ForecastCardModel model;
    const indicators::ChartIndicator& item = inputs.item;
    model.leads = cardLeads(inputs.prefs, item.code);
    const std::optional<ForwardSpec> forward = indicators::forwardSpec(item.code);
    const market::ChartStore* store = inputs.store;
    const market::IndicatorSeries* series = nullptr;
    if (store) {
        if (const auto found = store->ind.find(item.code); found != store->ind.end())
            series = &found->second;
    }
    // Prefers the series' own last value and falls back to the final line's last point; a series
    // with neither leaves last empty.
    if (series) {
        model.last = series->last;
        if (!model.last && !series->line.empty())
            model.last = series->line.back().value;
    }
    // Returning here keeps loading true, but last is already set, so the card's head can show a
    // value while the rest loads.
    if (!store || !store->nowTime || !series || !forward)
        return model;
    model.loading = false;
    const qint64 now = *store->nowTime;
    // The larger of the own period and the time frame: a 60-minute own period on a 900 s frame
    // gives 3600; a 5-minute one gives 900.
    const qint64 stepSec = evaluationStepSec(*forward, inputs.tfSec);
    const market::ForwardState* state = forwardStateOf(*store, item.code);

    // The x range: the last 60 steps up to the latest of now and the ends of the predictions.
    double x1 = double(now);
    const auto reach = [&x1](const market::Series& line) {
        if (!line.empty())
            x1 = std::max(x1, double(line.back().time));
    };
    if (series->current)
        reach(series->current->middle);
    for (const market::FanLine& fan : series->older)
        reach(fan.middle);
    SmallChartModel& chart = model.chart;
    chart.heightPx = kForecastChartHeightPx;
    // With a 900 s step the range starts 60 × 900 = 54000 s before now; x1 moves past now when a
    // prediction reaches further.
    chart.x = ValueRange{double(now - kForecastChartPeriods * stepSec), x1};

    if (inputs.showFuture) {
        // Only as many older predictions as there are opacities are drawn, the first (newest) at
        // 0.62; any beyond the fifth are dropped.
        for (size_t i = 0; i < series->older.size() && i < kOlderOpacities.size(); ++i)
            chart.lines.push_back(
                lineOf(series->older[i].middle, item.colour, kForwardWidthPx, kOlderOpacities[i], kPredictionDash));
    }
    if (state) {
        // Walks the leads from last to first; a lead with no line in the forward state is skipped.
        for (auto lead = model.leads.rbegin(); lead != model.leads.rend(); ++lead) {
            if (const auto line = state->lines.find(*lead); line != state->lines.end())
                chart.lines.push_back(
                    lineOf(line->second, item.colour, kForwardWidthPx, indicators::leadAlpha(*lead, *forward)));
        }
    }
    chart.lines.push_back(lineOf(series->line, item.colour, kFinalWidthPx, 1));
    if (inputs.showFuture && series->current)
        chart.lines.push_back(lineOf(series->current->middle, item.colour, kFinalWidthPx, 1, kPredictionDash));
    // A bounded indicator ignores its data for y; otherwise the range is fitted to the lines
    // already pushed and the x range.
    if (item.bounded)
        chart.y = item.isSigned ? ValueRange{-kBoundedTop, kBoundedTop} : ValueRange{0, kBoundedTop};
    else
        chart.y = fittedRange(chart.lines, chart.x);
    chart.marker = double(now);
    chart.markerColour = inputs.colours.nowMark;

    // FutureOff when predictions are hidden, None when there is no current prediction or it is
    // empty, else Shown, with each turn drawn as a dot in the up or down colour.
    if (!inputs.showFuture) {
        model.prediction = PredictionState::FutureOff;
    } else if (!series->current || series->current->middle.empty()) {
        model.prediction = PredictionState::None;
    } else {
        model.prediction = PredictionState::Shown;
        model.predictionEnd = series->current->middle.back().time;
        model.turns = turnsOf(series->current->middle);
        for (const Turn& turn : model.turns) {
            SmallDot dot;
            dot.x = double(turn.time);
            dot.y = turn.value;
            dot.colour = turn.dir > 0 ? inputs.colours.up : inputs.colours.down;
            chart.dots.push_back(dot); // the card titles the dots in the language shown
        }
    }

    // The chart is already filled, but without a forward state or with an empty cover the table
    // part stays Loading.
    if (!state || state->cover.empty()) {
        model.lines = LinesState::Loading;
        return model;
    }
    ForecastLines lines;
    // These pointers point into the store and are read only during the thenNowRows call below.
    lines.finalLine = &series->line;
    lines.lines = &state->lines;
    lines.leads = model.leads;
    lines.forward = *forward;
    lines.at = state->at;
    lines.finalTo = state->finalTime;
    lines.tfSec = inputs.tfSec;
    model.rows = thenNowRows(lines, inputs.rows);
    // A forward state with no closed period yet gives no rows, which is told apart from loading as
    // NoClosed.
    model.lines = model.rows.empty() ? LinesState::NoClosed : LinesState::Rows;
    return model;
}

} // namespace talvo::forecast
