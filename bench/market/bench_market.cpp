// Conversion speed of market answers from the raw bytes to records: an `/indicators` answer at
// the 19,000-point budget (20 codes with fans) and a 400-bar `/candles` answer, both produced
// by the substitute service's generator. Prints wall and processor times over many runs.

#include "devservice/IndicatorAnswer.h"
#include "devservice/MarketData.h"
#include "devservice/MarketIndicators.h"
#include "ui/market/CandleConversion.h"
#include "ui/market/IndicatorConversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace talvo;

namespace {

// `kStart` is rounded down to a whole multiple of `kDayMsDev`, and `kAsOf` lies 60 such days
// later, so both answers are generated for the same fixed moment on every run.
constexpr qint64 kStart = 1'780'000'000'000 - 1'780'000'000'000 % devservice::kDayMsDev;
constexpr qint64 kAsOf = kStart + 60 * devservice::kDayMsDev;

// Median and best wall time, and the median processor time (steadier on a busy machine).
void measure(const char* name, int runs, const std::function<void()>& run)
{
    // After sorting, the median is element size/2 and the best time is the first element; `runs`
    // must be at least 1. `std::clock` counts the processor time of the process instead of the
    // time on the wall clock.
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const std::clock_t cpuStart = std::clock();
        timer.start();
        run();
        wallMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpuMs.push_back(double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
    }
    std::sort(wallMs.begin(), wallMs.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    std::printf("%-42s wall median %7.3f ms, best %7.3f ms; processor median %7.3f ms (%d runs)\n", name,
                wallMs[wallMs.size() / 2], wallMs.front(), cpuMs[cpuMs.size() / 2], runs);
}

// Asks for the first instrument with a 15-minute view, 64 future points, a fan of 5 and the first
// 20 codes in the catalog. `points` receives the number of points asked for with the final count.
QByteArray indicatorsBytes(devservice::MarketData& data, qint64& points)
{
    devservice::IndicatorsParams params;
    params.instrument = &data.instruments().front();
    params.viewMinutes = 15;
    params.asOfMs = kAsOf;
    params.future = 64;
    params.fan = 5;
    params.mode = QStringLiteral("current");
    for (const auto& spec : devservice::indicatorCatalog()) {
        if (params.codes.size() < 20)
            params.codes << spec.code;
    }
    // The most candles that keep the request within the budget.
    for (params.count = 2000; devservice::pointsAsked(params) > devservice::kPointBudget; --params.count) {
    }
    // The count is evaluated again here because the loop above only stops once the request fits
    // the budget; main prints this value.
    points = devservice::pointsAsked(params);
    // Compact JSON is what both conversions get as input, and its size is printed by main.
    return QJsonDocument(devservice::indicatorsAnswer(data, params)).toJson(QJsonDocument::Compact);
}

QByteArray candlesBytes(devservice::MarketData& data)
{
    // The candles are laid out column-wise below, as parallel arrays with one entry per candle,
    // plus `as_of` and `last_open`.
    const auto candles = data.candles(data.instruments().front(), 5, kAsOf, kAsOf, 400);
    QJsonArray t, o, h, l, c, v, hasData;
    for (const auto& candle : candles) {
        t.append(candle.tMs);
        o.append(candle.open);
        h.append(candle.high);
        l.append(candle.low);
        c.append(candle.close);
        v.append(candle.volume);
        hasData.append(candle.hasData);
    }
    const QJsonObject answer{
        {"t", t},         {"o", o},           {"h", h}, {"l", l}, {"c", c}, {"v", v}, {"has_data", hasData},
        {"as_of", kAsOf}, {"last_open", true}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    devservice::MarketData data(kStart);
    qint64 points = 0;
    const QByteArray indicators = indicatorsBytes(data, points);
    const QByteArray candles = candlesBytes(data);
    std::printf("/indicators answer: %lld points asked, %lld bytes; /candles answer: %lld bytes\n",
                static_cast<long long>(points), static_cast<long long>(indicators.size()),
                static_cast<long long>(candles.size()));

    // Each measured call adds to `sink`, so the results are used; the exit status is 1 only if all
    // of them produced nothing.
    std::size_t sink = 0;
    measure("/indicators bytes -> IndicatorBatch", 200, [&] {
        const auto batch = market::indicatorBatchFromBody(indicators);
        sink += batch ? batch->codes.size() : 0;
    });
    // A baseline that only parses the same bytes into a Qt document, to compare against the full
    // conversion above.
    measure("  the same bytes parsed by Qt's JSON alone", 200,
            [&] { sink += QJsonDocument::fromJson(indicators).object().size(); });
    measure("/candles (400 bars) bytes -> CandleBatch", 500, [&] {
        const auto batch = market::candleBatchFromBody(candles);
        sink += batch ? batch->bars.size() : 0;
    });
    return sink > 0 ? 0 : 1;
}
