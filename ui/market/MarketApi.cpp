/*
 * Builds the query of each market request and runs it through the service client's GET, turning
 * the answer into records with a converter and handing the result to a callback. Every public
 * fetch funnels into the one fetch template, which picks at compile time whether its converter
 * reads the raw bytes or the parsed value. An answer the converter cannot read becomes a BadBody
 * failure naming what was asked. The overloads that take a PauseWait differ only in passing it on
 * as waitOutPause; the others leave it empty.
 */
#include "ui/market/MarketApi.h"

#include "ui/core/Timers.h"
#include "ui/market/CandleConversion.h"
#include "ui/market/ForwardSyntax.h"
#include "ui/market/IndicatorConversion.h"

#include <QUrl>

#include <algorithm>
#include <type_traits>

namespace talvo::market {

namespace {

// An absent time becomes JSON null, the mark of a parameter that is not given.
QJsonValue optionalMs(const std::optional<qint64>& ms)
{
    return ms ? QJsonValue(*ms) : QJsonValue(QJsonValue::Null);
}

// False is sent as null rather than false, so the flag goes out only when it is true.
QJsonValue archiveFlag(bool archive)
{
    return archive ? QJsonValue(true) : QJsonValue(QJsonValue::Null);
}

// Runs a GET and converts a successful answer with `convert` (nothing means unreadable): from
// the answer's bytes when `convert` reads bytes, else from the parsed value.
template <typename T, typename Convert>
void fetch(net::ServiceClient& client, const QString& path, net::Query query, net::AbortSignal signal,
           const QString& what, Convert convert, MarketCallback<T> done,
           std::optional<net::PauseWait> waitOutPause = std::nullopt)
{
    // True when the converter can be called with the answer's bytes. Its signature decides this,
    // so a converter needs no other flag.
    constexpr bool readsBytes = std::is_invocable_v<Convert, const QByteArray&>;
    net::RequestOptions options;
    options.query = std::move(query);
    options.signal = std::move(signal);
    options.waitOutPause = std::move(waitOutPause);
    // Set exactly when the converter reads bytes, so the callback reads result.body in that case
    // and result.value otherwise.
    options.unparsed = readsBytes;
    // convert and done are moved into the callback and what is copied, so they outlive this call.
    client.request("GET", path, std::move(options),
                   [convert = std::move(convert), done = std::move(done), what](const net::RequestResult& result) {
                       MarketResult<T> outcome;
                       if (!result.ok()) {
                           outcome.error = result.error;
                       } else if (auto value = [&] {
                                      if constexpr (readsBytes)
                                          return convert(result.body);
                                      else
                                          return convert(result.value);
                                  }()) {
                           outcome.value = std::move(*value);
                       } else {
                           // For what = "candles" the message reads "unreadable candles answer".
                           outcome.error = net::RequestError::badBody(QStringLiteral("unreadable %1 answer").arg(what));
                       }
                       // done runs once per result, holding either the failure or the records,
                       // never both.
                       done(std::move(outcome));
                   });
}

// Shared by both fetchCoverage overloads; the plain one passes nullopt for waitOutPause.
void fetchCoverageWith(net::ServiceClient& client, const QString& canonical, net::AbortSignal signal,
                       std::optional<net::PauseWait> waitOutPause, MarketCallback<std::optional<Coverage>> done)
{
    core::Timers& timers = client.timers();
    // timers is captured by reference, so the client's Timers must still exist when the answer
    // arrives. nowMs() is read at that moment, not when the request is made.
    const auto convert = [&timers](const QJsonValue& answer) {
        // The outer optional is always engaged, so fetch never reports BadBody here. A coverage
        // that does not convert arrives as a success holding an empty inner optional.
        return std::optional<std::optional<Coverage>>(coverageFromJson(answer, timers.nowMs()));
    };
    fetch<std::optional<Coverage>>(client, instrumentPath(canonical, QStringLiteral("coverage")), {}, std::move(signal),
                                   QStringLiteral("coverage"), convert, std::move(done), std::move(waitOutPause));
}

} // namespace

// With both times set, at goes out as null and only end is sent: atMs 5000 with endMs 9000 sends
// end=9000 alone.
net::Query candlesQuery(const CandlesRequest& request)
{
    return {
        {QStringLiteral("instrument"), request.instrument},
        {QStringLiteral("tf"), timeFrameText(request.tf)},
        {QStringLiteral("count"), request.count},
        {QStringLiteral("at"), request.endMs ? QJsonValue(QJsonValue::Null) : optionalMs(request.atMs)},
        {QStringLiteral("end"), optionalMs(request.endMs)},
        {QStringLiteral("archive"), archiveFlag(request.archive)},
    };
}

net::Query indicatorsQuery(const IndicatorsRequest& request)
{
    // Sorted on a copy, so the same codes in any order give the same query: {"rsi","ema"} is sent
    // as "ema,rsi".
    QStringList codes = request.codes;
    std::sort(codes.begin(), codes.end());
    // Window mode, chosen by endMs, clears at, future and fan whatever else the request holds.
    const bool window = request.endMs.has_value();
    const bool predictions = request.predictionLength.has_value();
    const QString forward = forwardParameter(request.forward);
    const QJsonValue null(QJsonValue::Null);
    // future is predictionLength, or 0 without predictions. fan goes only with predictions and is
    // clamped, so 7 is sent as 5. fwd_at is "forecast" only when the forward parameter has text
    // and the wants ask for a forecast.
    return {
        {QStringLiteral("instrument"), request.instrument},
        {QStringLiteral("tf"), timeFrameText(request.tf)},
        {QStringLiteral("codes"), codes.join(u',')},
        {QStringLiteral("count"), request.count},
        {QStringLiteral("at"), window ? null : optionalMs(request.atMs)},
        {QStringLiteral("end"), optionalMs(request.endMs)},
        {QStringLiteral("future"), window ? null : QJsonValue(predictions ? *request.predictionLength : 0)},
        {QStringLiteral("fan"), window || !predictions ? null : QJsonValue(std::clamp(request.fan, 0, 5))},
        {QStringLiteral("fwd"), forward},
        {QStringLiteral("fwd_at"),
         !forward.isEmpty() && wantsForecast(request.forward) ? QJsonValue(QStringLiteral("forecast")) : null},
        {QStringLiteral("archive"), archiveFlag(request.archive)},
    };
}

net::Query heatmapQuery(const HeatmapRequest& request)
{
    // min_step is always 0.
    return {
        {QStringLiteral("instrument"), request.instrument},
        {QStringLiteral("tf"), timeFrameText(request.tf)},
        {QStringLiteral("from"), request.fromMs},
        {QStringLiteral("to"), request.toMs},
        {QStringLiteral("min_step"), 0},
    };
}

net::Query calendarQuery(qint64 fromMs, qint64 toMs)
{
    return {{QStringLiteral("from"), fromMs}, {QStringLiteral("to"), toMs}};
}

QString instrumentPath(const QString& canonical, const QString& leaf)
{
    // Percent-encoding keeps the canonical name inside one path segment: a '/' in it becomes %2F
    // and cannot split the path.
    return QStringLiteral("/instruments/") + QString::fromLatin1(QUrl::toPercentEncoding(canonical)) + u'/' + leaf;
}

void fetchInstruments(net::ServiceClient& client, net::AbortSignal signal, MarketCallback<std::vector<Instrument>> done)
{
    // Without a PauseWait, fetch's default leaves waitOutPause empty.
    fetch<std::vector<Instrument>>(client, QStringLiteral("/instruments"), {}, std::move(signal),
                                   QStringLiteral("instruments"), instrumentsFromJson, std::move(done));
}

void fetchIndicatorCatalog(net::ServiceClient& client, net::AbortSignal signal,
                           MarketCallback<std::vector<IndicatorDefinition>> done)
{
    fetch<std::vector<IndicatorDefinition>>(client, QStringLiteral("/indicators/catalog"), {}, std::move(signal),
                                            QStringLiteral("indicator catalog"), indicatorCatalogFromJson,
                                            std::move(done));
}

void fetchInstruments(net::ServiceClient& client, net::AbortSignal signal, net::PauseWait waitOutPause,
                      MarketCallback<std::vector<Instrument>> done)
{
    fetch<std::vector<Instrument>>(client, QStringLiteral("/instruments"), {}, std::move(signal),
                                   QStringLiteral("instruments"), instrumentsFromJson, std::move(done),
                                   std::move(waitOutPause));
}

void fetchIndicatorCatalog(net::ServiceClient& client, net::AbortSignal signal, net::PauseWait waitOutPause,
                           MarketCallback<std::vector<IndicatorDefinition>> done)
{
    fetch<std::vector<IndicatorDefinition>>(client, QStringLiteral("/indicators/catalog"), {}, std::move(signal),
                                            QStringLiteral("indicator catalog"), indicatorCatalogFromJson,
                                            std::move(done), std::move(waitOutPause));
}

void fetchCandles(net::ServiceClient& client, const CandlesRequest& request, net::AbortSignal signal,
                  MarketCallback<CandleBatch> done)
{
    // Whether candleBatchFromBody reads bytes or a parsed value is settled by fetch from its
    // signature.
    fetch<CandleBatch>(client, QStringLiteral("/candles"), candlesQuery(request), std::move(signal),
                       QStringLiteral("candles"), candleBatchFromBody, std::move(done));
}

void fetchLiveMinute(net::ServiceClient& client, const QString& instrument, net::AbortSignal signal,
                     MarketCallback<LiveMinute> done)
{
    // The live minute sends only the instrument.
    fetch<LiveMinute>(client, QStringLiteral("/candles/live"), {{QStringLiteral("instrument"), instrument}},
                      std::move(signal), QStringLiteral("live minute"), liveMinuteFromJson, std::move(done));
}

void fetchIndicators(net::ServiceClient& client, const IndicatorsRequest& request, net::AbortSignal signal,
                     MarketCallback<IndicatorBatch> done)
{
    fetch<IndicatorBatch>(client, QStringLiteral("/indicators"), indicatorsQuery(request), std::move(signal),
                          QStringLiteral("indicators"), indicatorBatchFromBody, std::move(done));
}

void fetchIndicators(net::ServiceClient& client, const IndicatorsRequest& request, net::AbortSignal signal,
                     net::PauseWait waitOutPause, MarketCallback<IndicatorBatch> done)
{
    fetch<IndicatorBatch>(client, QStringLiteral("/indicators"), indicatorsQuery(request), std::move(signal),
                          QStringLiteral("indicators"), indicatorBatchFromBody, std::move(done),
                          std::move(waitOutPause));
}

void fetchHeatmap(net::ServiceClient& client, const HeatmapRequest& request, net::AbortSignal signal,
                  MarketCallback<HeatmapAnswer> done)
{
    // The heatmap path reports failures as the "order book" answer.
    fetch<HeatmapAnswer>(client, QStringLiteral("/orderbook/heatmap"), heatmapQuery(request), std::move(signal),
                         QStringLiteral("order book"), heatmapFromBody, std::move(done));
}

void fetchCoverage(net::ServiceClient& client, const QString& canonical, net::AbortSignal signal,
                   MarketCallback<std::optional<Coverage>> done)
{
    fetchCoverageWith(client, canonical, std::move(signal), std::nullopt, std::move(done));
}

void fetchCoverage(net::ServiceClient& client, const QString& canonical, net::AbortSignal signal,
                   net::PauseWait waitOutPause, MarketCallback<std::optional<Coverage>> done)
{
    fetchCoverageWith(client, canonical, std::move(signal), std::move(waitOutPause), std::move(done));
}

void fetchCalendar(net::ServiceClient& client, const QString& canonical, qint64 fromMs, qint64 toMs,
                   net::AbortSignal signal, MarketCallback<std::vector<Closure>> done)
{
    // The calendar lives under the instrument's own path, and its window goes in from and to.
    fetch<std::vector<Closure>>(client, instrumentPath(canonical, QStringLiteral("calendar")),
                                calendarQuery(fromMs, toMs), std::move(signal), QStringLiteral("calendar"),
                                closuresFromJson, std::move(done));
}

void fetchCalendar(net::ServiceClient& client, const QString& canonical, qint64 fromMs, qint64 toMs,
                   net::AbortSignal signal, net::PauseWait waitOutPause, MarketCallback<std::vector<Closure>> done)
{
    fetch<std::vector<Closure>>(client, instrumentPath(canonical, QStringLiteral("calendar")),
                                calendarQuery(fromMs, toMs), std::move(signal), QStringLiteral("calendar"),
                                closuresFromJson, std::move(done), std::move(waitOutPause));
}

} // namespace talvo::market
