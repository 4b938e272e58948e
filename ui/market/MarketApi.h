#pragma once
// The eight market requests through the request pipeline: each builds its parameters in the
// wire order, converts the answer into records once, and calls back with the records or the
// failure. An aborted request never calls back.

#include "ui/market/ChartStore.h"
#include "ui/market/Coverage.h"
#include "ui/market/Instrument.h"
#include "ui/market/MarketRecords.h"
#include "ui/market/TimeFrame.h"
#include "ui/net/ServiceClient.h"

#include <functional>
#include <optional>

namespace talvo::market {

// Records or the failure; an answer that cannot be converted is a BadBody failure.
template <typename T> struct MarketResult final {
    std::optional<T> value;
    std::optional<net::RequestError> error;
    bool ok() const { return value.has_value(); }
};

// Taken by value, so that a receiver may keep the records without copying them.
template <typename T> using MarketCallback = std::function<void(MarketResult<T>)>;

struct CandlesRequest final {
    QString instrument;
    TimeFrame tf = TimeFrame::M1;
    int count = 400;
    std::optional<qint64> atMs;  // replay: the data as of that minute
    std::optional<qint64> endMs; // window: the `count` candles up to it (wins over `atMs`)
    bool archive = false;
};

struct IndicatorsRequest final {
    QString instrument;
    TimeFrame tf = TimeFrame::M1;
    QStringList codes; // sent sorted
    int count = 400;
    std::optional<qint64> atMs;
    std::optional<qint64> endMs;         // window mode: no `at`, `future` or `fan`
    std::optional<int> predictionLength; // set when predictions are shown
    int fan = 0;                         // 0 … 5, only with predictions
    ForwardWants forward;                // codes of the batch that want forward lines
    bool archive = false;
};

struct HeatmapRequest final {
    QString instrument;
    TimeFrame tf = TimeFrame::M1;
    qint64 fromMs = 0;
    qint64 toMs = 0;
};

// The parameters in wire order (absent ones left out by the pipeline).
net::Query candlesQuery(const CandlesRequest& request);
net::Query indicatorsQuery(const IndicatorsRequest& request);
net::Query heatmapQuery(const HeatmapRequest& request);
net::Query calendarQuery(qint64 fromMs, qint64 toMs);
// "/instruments/BINANCE%3ABTCUSDT/<leaf>"
QString instrumentPath(const QString& canonical, const QString& leaf);

void fetchInstruments(net::ServiceClient& client, net::AbortSignal signal,
                      MarketCallback<std::vector<Instrument>> done);
void fetchIndicatorCatalog(net::ServiceClient& client, net::AbortSignal signal,
                           MarketCallback<std::vector<IndicatorDefinition>> done);
// The same, held by a rate-limit pause until it ends instead of failing.
void fetchInstruments(net::ServiceClient& client, net::AbortSignal signal, net::PauseWait waitOutPause,
                      MarketCallback<std::vector<Instrument>> done);
void fetchIndicatorCatalog(net::ServiceClient& client, net::AbortSignal signal, net::PauseWait waitOutPause,
                           MarketCallback<std::vector<IndicatorDefinition>> done);
void fetchCandles(net::ServiceClient& client, const CandlesRequest& request, net::AbortSignal signal,
                  MarketCallback<CandleBatch> done);
void fetchLiveMinute(net::ServiceClient& client, const QString& instrument, net::AbortSignal signal,
                     MarketCallback<LiveMinute> done);
void fetchIndicators(net::ServiceClient& client, const IndicatorsRequest& request, net::AbortSignal signal,
                     MarketCallback<IndicatorBatch> done);
// The same, held by a rate-limit pause until it ends instead of failing.
void fetchIndicators(net::ServiceClient& client, const IndicatorsRequest& request, net::AbortSignal signal,
                     net::PauseWait waitOutPause, MarketCallback<IndicatorBatch> done);
void fetchHeatmap(net::ServiceClient& client, const HeatmapRequest& request, net::AbortSignal signal,
                  MarketCallback<HeatmapAnswer> done);
// An answer that is not a valid coverage succeeds with no coverage (the value holds nullopt).
void fetchCoverage(net::ServiceClient& client, const QString& canonical, net::AbortSignal signal,
                   MarketCallback<std::optional<Coverage>> done);
// The same, held by a rate-limit pause until it ends instead of failing.
void fetchCoverage(net::ServiceClient& client, const QString& canonical, net::AbortSignal signal,
                   net::PauseWait waitOutPause, MarketCallback<std::optional<Coverage>> done);
void fetchCalendar(net::ServiceClient& client, const QString& canonical, qint64 fromMs, qint64 toMs,
                   net::AbortSignal signal, MarketCallback<std::vector<Closure>> done);
// The same, held by a rate-limit pause until it ends instead of failing.
void fetchCalendar(net::ServiceClient& client, const QString& canonical, qint64 fromMs, qint64 toMs,
                   net::AbortSignal signal, net::PauseWait waitOutPause, MarketCallback<std::vector<Closure>> done);

} // namespace talvo::market
