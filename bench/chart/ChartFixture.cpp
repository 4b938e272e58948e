/*
 * Builds a repeatable chart fixture for the chart benchmark and viewer, and derives forming
 * candles from it. makeChartFixture runs a seeded random walk of hourly bars, turning every 97th
 * bar into a flat synthetic one. It then lists 14 future bar times and builds the indicator
 * catalog, composition and visibility from a fixed list of definitions. Next it fills the store
 * with lines carrying predictions and fans, an NWE channel, signal marks, forward lines,
 * order-book heat columns, closures and a history edge. formingBar reads the newest stored bar, so
 * it must be called on a fixture that has bars.
 */
#include "bench/chart/ChartFixture.h"

#include "ui/indicators/ChartIndicators.h"
#include "ui/indicators/CodeRules.h"
#include "ui/indicators/ForwardLeads.h"
#include "ui/indicators/PaneList.h"

#include <QRandomGenerator>

#include <cmath>

namespace talvo::drawing::fixture {

namespace {

constexpr qint64 kStartSec = 1'765'000'800; // a whole hour
// Used both for the number of future bar times and for the longest prediction.
constexpr int kFutureBars = 14;

market::IndicatorDefinition definition(const char* code, const char* type, bool predicts, double periodMinutes)
{
    market::IndicatorDefinition item;
    item.code = QString::fromLatin1(code);
    item.type = QString::fromLatin1(type);
    item.hasPrediction = predicts;
    item.periodMinutes = periodMinutes;
    return item;
}

// Exponential smoothing that starts at the first close. Each bar moves the value alpha of the way
// to its close: from 100 toward a close of 110 with alpha 0.1 it becomes 101. The shift is added
// to the output only and is not fed back.
template <class Bars> market::Series smoothed(const Bars& bars, double alpha, double shift)
{
    market::Series line;
    double value = bars.empty() ? 0 : bars.front().close;
    for (const market::Bar& bar : bars) {
        value += alpha * (bar.close - value);
        line.push_back({bar.time, value + shift});
    }
    return line;
}

template <class Bars> market::Series oscillator(const Bars& bars, double period, double phase, bool isSigned)
{
    market::Series line;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double wave = std::sin(double(i) / period + phase);
        // Signed lines span −90 to 90; unsigned ones span 8 to 92 around 50.
        line.push_back({bars[i].time, isSigned ? 90 * wave : 50 + 42 * wave});
    }
    return line;
}

// A straight continuation of a line over the future, made `age` candles ago.
market::Series prediction(const market::Series& line, const std::vector<qint64>& times, int age, qint64 tfSec)
{
    market::Series points;
    if (line.size() < 6)
        return points;
    // Clamping the age to size − 6 keeps from at least 5, so from − 5 below is a valid index. For
    // 100 points and age 4, from is 95 and the slope is (v95 − v90) / 5.
    const std::size_t from = line.size() - 1 - std::size_t(std::min<int>(age, int(line.size()) - 6));
    const double slope = (line[from].value - line[from - 5].value) / 5;
    const qint64 start = line[from].time;
    points.push_back(line[from]);
    for (int k = 1; k <= kFutureBars; ++k) {
        const qint64 time = start + k * tfSec;
        // Stops once a point would lie past the last future time; with no future times it always
        // adds all 14 steps.
        if (!times.empty() && time > times.back())
            break;
        // The slope is damped by 3% per step: step 14 moves 14 × 0.58 slopes instead of 14.
        points.push_back({time, line[from].value + slope * k * (1 - 0.03 * k)});
    }
    return points;
}

market::IndicatorSeries series(const QString& code, market::Series line, const std::vector<qint64>& future,
                               qint64 tfSec, bool predicts)
{
    market::IndicatorSeries out;
    out.code = code;
    out.line = std::move(line);
    if (predicts) {
        // The current prediction starts at the newest point. Five older fans are keyed −1 to −5
        // and start 2, 4, 6, 8 and 10 points back.
        out.current = market::FanLine{0, prediction(out.line, future, 0, tfSec), {}, {}};
        for (int age = 1; age <= 5; ++age)
            out.older.push_back(market::FanLine{-age, prediction(out.line, future, age * 2, tfSec), {}, {}});
    }
    return out;
}

} // namespace

// Uses bars[barCount / 3 + 6] for a closure, so barCount must be at least 10.
ChartFixture makeChartFixture(int barCount, widgets::ThemeName theme)
{
    ChartFixture fixture;
    QRandomGenerator random(7);
    auto& bars = fixture.store.bars;
    double price = 64000;
    for (int i = 0; i < barCount; ++i) {
        const double open = price;
        // The factor is centred on 0.49 rather than 0.5, so the walk drifts up by about 0.012% a
        // bar.
        price *= 1 + (random.generateDouble() - 0.49) * 0.012;
        const double high = std::max(open, price) * (1 + random.generateDouble() * 0.004);
        const double low = std::min(open, price) * (1 - random.generateDouble() * 0.004);
        const bool synthetic = i % 97 == 41;
        bars.push_back({kStartSec + i * fixture.tfSec, open, synthetic ? open : high, synthetic ? open : low,
                        synthetic ? open : price, synthetic});
        // A synthetic bar is flat at its open. Resetting price to the open makes the next bar
        // start from there rather than from the discarded close.
        if (synthetic)
            price = open;
        fixture.store.volume.push_back({bars.back().time, 20 + 80 * random.generateDouble(), price >= open});
    }
    for (int k = 1; k <= kFutureBars; ++k)
        fixture.future.push_back(bars.back().time + k * fixture.tfSec);
    fixture.store.nowTime = bars.back().time;
    fixture.store.future = fixture.future;

    // The ZIVIZ codes are the only ones defined without predictions; they receive marks below but
    // no line.
    const std::vector<market::IndicatorDefinition> catalog = indicators::sortedCatalog({
        definition("DEMA-1a", "DEMA", true, 60),
        definition("DEMA-4a", "DEMA", true, 240),
        definition("FDEMA-1a", "FDEMA", true, 5),
        definition("NWE-15min", "NWE", true, 15),
        definition("ZIVIZ-15min", "ZIVIZ", false, 15),
        definition("ZIVIZ-60min", "ZIVIZ", false, 60),
        definition("MFRACTAL-1", "MFRACTAL", true, 5),
        definition("MFRACTAL-2", "MFRACTAL", true, 5),
        definition("FREQ-5min", "FREQ", true, 5),
        definition("HULL-15min", "HULL", true, 15),
        definition("ATR14-5min", "ATR", true, 5),
    });
    const widgets::DesignTokens& tokens = widgets::designTokens(theme);
    // Every catalog code starts visible.
    QSet<QString> visible;
    for (const auto& item : catalog)
        visible.insert(item.code);
    const auto colours = [&tokens](const market::IndicatorDefinition&, int slot) {
        return indicators::IndicatorColours{tokens.s(slot), {}, {}};
    };
    indicators::ChartIndicatorOptions options;
    options.priceDecimals = 2;
    fixture.composition.catalog = indicators::chartIndicators(catalog, visible, options, colours);
    fixture.composition.panes = indicators::paneList(fixture.composition.catalog, visible, options.layout,
                                                     [](const QString& key) { return key; });
    fixture.visibility.visible = visible;

    auto& ind = fixture.store.ind;
    // Every series added this way is built with predictions and fans, oscillators and ATR
    // included.
    const auto add = [&](const QString& code, market::Series line) {
        ind[code] = series(code, std::move(line), fixture.future, fixture.tfSec, true);
    };
    add(QStringLiteral("DEMA-1a"), smoothed(bars, 0.18, 0));
    add(QStringLiteral("DEMA-4a"), smoothed(bars, 0.05, 0));
    // The offset uses price, which after the loop is the newest close: the line sits 0.2% of it
    // below a fast smoothing.
    add(QStringLiteral("FDEMA-1a"), smoothed(bars, 0.3, -price * 0.002));
    market::IndicatorSeries nwe =
        series(QStringLiteral("NWE-15min"), smoothed(bars, 0.1, 0), fixture.future, fixture.tfSec, true);
    for (const market::SeriesPoint& point : nwe.line) {
        nwe.upper.push_back({point.time, point.value * 1.012});
        nwe.lower.push_back({point.time, point.value * 0.988});
    }
    // current was set because NWE was built with predictions, so it can be dereferenced here. Its
    // points get the same ±1.2% channel as the line.
    for (const market::SeriesPoint& point : nwe.current->middle) {
        nwe.current->upper.push_back({point.time, point.value * 1.012});
        nwe.current->lower.push_back({point.time, point.value * 0.988});
    }
    ind[nwe.code] = nwe;
    add(QStringLiteral("MFRACTAL-1"), oscillator(bars, 6, 0, true));
    add(QStringLiteral("MFRACTAL-2"), oscillator(bars, 11, 1, true));
    add(QStringLiteral("FREQ-5min"), oscillator(bars, 5, 0.5, false));
    add(QStringLiteral("HULL-15min"), oscillator(bars, 9, 2, false));
    market::Series atr;
    for (const market::Bar& bar : bars)
        atr.push_back({bar.time, bar.high - bar.low});
    add(QStringLiteral("ATR14-5min"), atr);

    // Signals at turns of the price: ZIVIZ arrows and MFRACTAL triangles.
    for (int i = 3; i + 1 < barCount; ++i) {
        const bool low = bars[i].low < bars[i - 1].low && bars[i].low < bars[i + 1].low;
        const bool high = bars[i].high > bars[i - 1].high && bars[i].high > bars[i + 1].high;
        if (!low && !high)
            continue;
        const int dir = low ? 1 : -1;
        // Index rules thin the signals: the 15-minute ZIVIZ gets every third turn and the
        // 60-minute one every fifth. MFRACTAL-1 takes turns at i % 4 == 1 and MFRACTAL-2 at i % 6
        // == 1. The marks go into entries that operator[] creates.
        if (i % 3 == 0)
            ind[QStringLiteral("ZIVIZ-15min")].marks.push_back({bars[i].time + 900, dir, i % 9 != 0, false});
        if (i % 5 == 0)
            ind[QStringLiteral("ZIVIZ-60min")].marks.push_back({bars[i].time + 60, dir, true, false});
        if (i % 4 == 1)
            ind[QStringLiteral("MFRACTAL-1")].marks.push_back({bars[i].time, dir, true, i % 8 == 1});
        if (i % 6 == 1)
            ind[QStringLiteral("MFRACTAL-2")].marks.push_back({bars[i].time, dir, true, true});
    }

    // Forward lines of DEMA-1a and FREQ-5min over the last bars.
    fixture.store.fwd.emplace();
    for (const QString& code : {QStringLiteral("DEMA-1a"), QStringLiteral("FREQ-5min")}) {
        market::ForwardState state;
        const market::Series& line = ind[code].line;
        market::ForwardWant want;
        // Each lead copies the last 60 points of the line with a wobble whose size is 0.15% per
        // lead: 0.15%, 0.6% and 1.2% for leads 1, 4 and 8.
        for (const int lead : {1, 4, 8}) {
            market::Series points;
            for (std::size_t i = line.size() > 60 ? line.size() - 60 : 0; i < line.size(); ++i)
                points.push_back({line[i].time, line[i].value * (1 + 0.0015 * lead * std::sin(double(i) / 4))});
            state.lines[lead] = points;
            state.leads.push_back(lead);
            want.leads.push_back(lead);
        }
        (*fixture.store.fwd)[code] = state;
        fixture.wants[code] = want;
    }

    // Order-book columns of 120 rows around the close, bids below and asks above, under the newest bars.
    auto columns = std::make_shared<std::vector<market::HeatColumn>>();
    const double step = bars.back().close * 0.0008;
    for (int i = std::max(0, barCount - 240); i < barCount; ++i) {
        market::HeatColumn column;
        // Column times are in milliseconds, and each column covers one bar.
        column.t = bars[i].time * 1000;
        column.upTo = column.t + fixture.tfSec * 1000;
        column.step = step;
        const auto middle = qint64(bars[i].close / step);
        // The first row is 60 steps below the close's row, so the 120 rows centre on the close
        // with steps of 0.08% of the newest close.
        column.row = middle - 60;
        for (int row = 0; row < 120; ++row) {
            // Rows where row % 17 == 3 (3, 20, 37 and so on) get eight times the quantity.
            // Quantities fall off away from the middle: at row 0 the factor is e^−2, about 0.14.
            const double wall = (row % 17 == 3) ? 8 : 1;
            const double quantity = wall * random.generateDouble() * std::exp(-std::abs(row - 60) / 30.0);
            column.bid.push_back(row < 60 ? quantity : 0);
            column.ask.push_back(row >= 60 ? quantity : 0);
        }
        columns->push_back(std::move(column));
    }
    fixture.heat = columns;

    // A weekend-like closure and a gap between two candles; the history edge near the start.
    fixture.marks.closures.push_back({bars[barCount / 3].time, bars[barCount / 3 + 6].time});
    fixture.marks.closures.push_back({bars[barCount / 2].time + 600, bars[barCount / 2].time + 1200});
    // The history edge is at bar 8, or at the last bar when there are fewer.
    fixture.marks.edgeSec = bars[std::min(barCount - 1, 8)].time;
    return fixture;
}

market::FormingBar formingBar(const ChartFixture& fixture, int tick)
{
    market::Bar bar = fixture.store.bars.back();
    // The close swings within ±0.05% of the stored close as sin(tick) changes. High and low widen
    // to contain it.
    bar.close *= 1 + 0.0005 * std::sin(tick);
    bar.high = std::max(bar.high, bar.close);
    bar.low = std::min(bar.low, bar.close);
    bar.synthetic = false;
    // The second value runs 50 to 59 as tick % 10 cycles.
    return {bar, 50.0 + tick % 10};
}

} // namespace talvo::drawing::fixture
