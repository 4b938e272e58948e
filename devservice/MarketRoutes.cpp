#include "devservice/MarketRoutes.h"

#include "devservice/IndicatorAnswer.h"
#include "devservice/MarketArchive.h"
#include "devservice/MarketBook.h"
#include "devservice/MarketIndicators.h"
#include "devservice/MarketQuery.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>
#include <memory>

namespace talvo::devservice {

namespace {

constexpr qint64 kMaxCount = 5000;
constexpr qint64 kMaxHeatmapColumns = 400;
constexpr qint64 kMaxTime = 9'000'000'000'000'000;

struct MarketState {
    MarketData data;
    MarketArchive archive;
    qint64 bookFromMs;
    qint64 book1mFromMs;
};

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 floorTo(qint64 value, qint64 step)
{
    return value - ((value % step) + step) % step;
}

// Months of history that do not move with the clock, so the same request gets the same answer.
std::shared_ptr<MarketState> makeState()
{
    const qint64 fixedStart = QDateTime(QDate(2026, 8, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 historyFrom = std::min(fixedStart, floorTo(nowMs(), kDayMsDev) - 60 * kDayMsDev);
    return std::make_shared<MarketState>(MarketState{MarketData(historyFrom),
                                                     MarketArchive(historyFrom, historyFrom + 45 * kDayMsDev),
                                                     historyFrom + 60 * kDayMsDev, historyFrom + 100 * kDayMsDev});
}

// Where plan and sign-in checks go once the service has users; every market route passes here.
std::optional<DevReply> refuseMarketAccess(const DevRequest&)
{
    return std::nullopt;
}

DevHandler guarded(DevHandler handler)
{
    return [handler = std::move(handler)](const DevRequest& request) {
        if (auto refusal = refuseMarketAccess(request))
            return *refusal;
        return handler(request);
    };
}

template <typename T> const DevReply* failed(const Param<T>& param)
{
    return std::get_if<DevReply>(&param);
}

double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

QJsonObject instrumentJson(const InstrumentSpec& spec, qint64 historyFromMs)
{
    return QJsonObject{
        {"canonical", spec.canonical},
        {"symbol", spec.symbol},
        {"source", spec.source},
        {"base", spec.base},
        {"quote", spec.quote},
        {"status", spec.status},
        {"price_decimals", spec.priceDecimals},
        {"display_tz", spec.displayTz ? QJsonValue(*spec.displayTz) : QJsonValue(QJsonValue::Null)},
        {"history_from_ms", historyFromMs},
    };
}

// The as-of of a request: now's minute, or the replay minute `at` (never in the future).
qint64 asOfFor(std::optional<qint64> atMs)
{
    const qint64 current = floorTo(nowMs(), kMinuteMs);
    return atMs ? std::min(current, floorTo(*atMs, kMinuteMs)) : current;
}

QJsonObject candlesJson(const InstrumentSpec& spec, const std::vector<Candle>& candles, qint64 asOfMs, qint64 periodMs)
{
    QJsonArray t, o, h, l, c, v, hasData;
    for (const Candle& candle : candles) {
        t.append(candle.tMs);
        o.append(roundTo(candle.open, spec.priceDecimals));
        h.append(roundTo(candle.high, spec.priceDecimals));
        l.append(roundTo(candle.low, spec.priceDecimals));
        c.append(roundTo(candle.close, spec.priceDecimals));
        v.append(roundTo(candle.volume, 4));
        hasData.append(candle.hasData);
    }
    const bool lastOpen = !candles.empty() && candles.back().tMs + periodMs > asOfMs;
    return QJsonObject{{"t", t},
                       {"o", o},
                       {"h", h},
                       {"l", l},
                       {"c", c},
                       {"v", v},
                       {"has_data", hasData},
                       {"as_of", asOfMs},
                       {"last_open", lastOpen},
                       {"next_close_ms", floorTo(asOfMs, periodMs) + periodMs}};
}

DevReply answerCandles(MarketState& state, const DevRequest& request)
{
    const auto instrument =
        queryInstrument(request, state.data, queryText(request, QStringLiteral("instrument")).value_or(QString()));
    const auto tf = queryTimeFrame(request);
    const auto count = queryInteger(request, QStringLiteral("count"), 1, kMaxCount, 400);
    const auto at = queryInteger(request, QStringLiteral("at"), 0, kMaxTime);
    const auto end = queryInteger(request, QStringLiteral("end"), 0, kMaxTime);
    for (const DevReply* reply : {failed(instrument), failed(tf), failed(count), failed(at), failed(end)}) {
        if (reply)
            return *reply;
    }
    const InstrumentSpec& spec = *std::get<const InstrumentSpec*>(instrument);
    const qint64 asOf = asOfFor(std::get<std::optional<qint64>>(at));
    const qint64 endMs = std::get<std::optional<qint64>>(end).value_or(kMaxTime);
    std::vector<Candle> candles =
        state.data.candles(spec, std::get<int>(tf), asOf, endMs, int(*std::get<std::optional<qint64>>(count)));

    const qint64 now = nowMs();
    if (!candles.empty() && !state.archive.holds(spec.canonical, candles.front().tMs, now)) {
        if (queryFlag(request, QStringLiteral("archive"))) {
            if (auto refusal = state.archive.load(spec.canonical, candles.front().tMs, now))
                return DevReply::error(refusal->status, refusal->code, refusal->message, refusal->details);
        }
        // The database holds nothing older than the boundary.
        std::erase_if(candles,
                      [&](const Candle& candle) { return !state.archive.holds(spec.canonical, candle.tMs, now); });
    }
    return DevReply::json(candlesJson(spec, candles, asOf, qint64(std::get<int>(tf)) * kMinuteMs));
}

DevReply answerLive(MarketState& state, const DevRequest& request)
{
    const auto instrument =
        queryInstrument(request, state.data, queryText(request, QStringLiteral("instrument")).value_or(QString()));
    if (const DevReply* reply = failed(instrument))
        return *reply;
    const InstrumentSpec& spec = *std::get<const InstrumentSpec*>(instrument);
    const auto live = state.data.liveMinute(spec, nowMs());
    if (!live)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no live minute"));
    const int d = spec.priceDecimals;
    return DevReply::json(QJsonObject{{"t", live->tMs},
                                      {"o", roundTo(live->open, d)},
                                      {"h", roundTo(live->high, d)},
                                      {"l", roundTo(live->low, d)},
                                      {"c", roundTo(live->close, d)},
                                      {"v", roundTo(live->volume, 4)}});
}

DevReply answerIndicators(MarketState& state, const DevRequest& request)
{
    const auto instrument =
        queryInstrument(request, state.data, queryText(request, QStringLiteral("instrument")).value_or(QString()));
    const auto tf = queryTimeFrame(request);
    const auto count = queryInteger(request, QStringLiteral("count"), 1, kMaxCount, 400);
    const auto at = queryInteger(request, QStringLiteral("at"), 0, kMaxTime);
    const auto end = queryInteger(request, QStringLiteral("end"), 0, kMaxTime);
    const auto future = queryInteger(request, QStringLiteral("future"), 0, 1000, 0);
    const auto fan = queryInteger(request, QStringLiteral("fan"), 0, 5, 0);
    for (const DevReply* reply :
         {failed(instrument), failed(tf), failed(count), failed(at), failed(end), failed(future), failed(fan)}) {
        if (reply)
            return *reply;
    }
    const auto forward = parseForwardParameter(queryText(request, QStringLiteral("fwd")).value_or(QString()));
    if (!forward)
        return badRequest(QStringLiteral("fwd does not read"));
    IndicatorsParams params;
    params.instrument = std::get<const InstrumentSpec*>(instrument);
    params.viewMinutes = std::get<int>(tf);
    params.codes = queryText(request, QStringLiteral("codes")).value_or(QString()).split(u',', Qt::SkipEmptyParts);
    if (params.codes.isEmpty())
        return badRequest(QStringLiteral("codes are required"));
    params.count = int(*std::get<std::optional<qint64>>(count));
    params.endMs = std::get<std::optional<qint64>>(end);
    const auto atMs = std::get<std::optional<qint64>>(at);
    params.asOfMs = asOfFor(params.endMs ? std::nullopt : atMs);
    params.future = int(*std::get<std::optional<qint64>>(future));
    params.fan = int(*std::get<std::optional<qint64>>(fan));
    params.forward = *forward;
    params.forwardAtForecast = queryText(request, QStringLiteral("fwd_at")) == QLatin1String("forecast");
    params.mode = params.endMs ? QStringLiteral("window") : atMs ? QStringLiteral("replay") : QStringLiteral("current");
    const qint64 points = pointsAsked(params);
    if (points > kPointBudget) {
        return DevReply::error(422, QStringLiteral("too_many_points"),
                               QStringLiteral("%1 points asked, at most %2 allowed").arg(points).arg(kPointBudget),
                               QJsonObject{{"points", points}, {"limit", kPointBudget}});
    }
    return DevReply::json(indicatorsAnswer(state.data, params));
}

DevReply answerHeatmap(MarketState& state, const DevRequest& request)
{
    const auto instrument =
        queryInstrument(request, state.data, queryText(request, QStringLiteral("instrument")).value_or(QString()));
    const auto tf = queryTimeFrame(request);
    const auto from = queryInteger(request, QStringLiteral("from"), 0, kMaxTime);
    const auto to = queryInteger(request, QStringLiteral("to"), 0, kMaxTime);
    for (const DevReply* reply : {failed(instrument), failed(tf), failed(from), failed(to)}) {
        if (reply)
            return *reply;
    }
    const auto fromMs = std::get<std::optional<qint64>>(from);
    const auto toMs = std::get<std::optional<qint64>>(to);
    if (!fromMs || !toMs || *toMs <= *fromMs)
        return badRequest(QStringLiteral("from and to are required, to after from"));
    const qint64 period = qint64(std::get<int>(tf)) * kMinuteMs;
    const qint64 firstColumn = floorTo(*fromMs, period);
    const qint64 columns = (*toMs - firstColumn + period - 1) / period;
    if (columns > kMaxHeatmapColumns)
        return badRequest(QStringLiteral("at most %1 columns per request").arg(kMaxHeatmapColumns));
    std::vector<Candle> candles = state.data.candles(*std::get<const InstrumentSpec*>(instrument), std::get<int>(tf),
                                                     asOfFor(std::nullopt), *toMs, int(columns));
    std::erase_if(candles, [&](const Candle& c) { return c.tMs < firstColumn || c.tMs < state.bookFromMs; });
    return DevReply::json(orderBookHeatmap(*std::get<const InstrumentSpec*>(instrument), candles));
}

DevReply answerCoverage(MarketState& state, const DevRequest& request)
{
    const auto instrument = queryInstrument(request, state.data, request.params.value(QStringLiteral("canonical")));
    if (const DevReply* reply = failed(instrument))
        return *reply;
    const InstrumentSpec& spec = *std::get<const InstrumentSpec*>(instrument);
    const qint64 now = nowMs();
    return DevReply::json(QJsonObject{
        {"instrument", spec.canonical},
        {"as_of", floorTo(now, kMinuteMs)},
        {"history_from_ms", state.data.historyFromMs()},
        {"a_ms", state.data.historyFromMs()},
        {"b_ms", state.archive.boundaryMs()},
        {"load_max_days", MarketArchive::kMaxDays},
        {"load_idle_hours", MarketArchive::kIdleHours},
        {"loaded", state.archive.loadedJson(spec.canonical, now)},
        {"book_from_ms", state.bookFromMs},
        {"book_1m_from_ms", state.book1mFromMs},
    });
}

// Weekend closures (Saturday and Sunday, UTC) of a market that closes, overlapping [from, to].
DevReply answerCalendar(MarketState& state, const DevRequest& request)
{
    const auto instrument = queryInstrument(request, state.data, request.params.value(QStringLiteral("canonical")));
    const auto from = queryInteger(request, QStringLiteral("from"), 0, kMaxTime, 0);
    const auto to = queryInteger(request, QStringLiteral("to"), 0, kMaxTime, 0);
    for (const DevReply* reply : {failed(instrument), failed(from), failed(to)}) {
        if (reply)
            return *reply;
    }
    const qint64 fromMs = *std::get<std::optional<qint64>>(from);
    const qint64 toMs = std::min(*std::get<std::optional<qint64>>(to), fromMs + 3660 * kDayMsDev);
    QJsonArray closures;
    if (std::get<const InstrumentSpec*>(instrument)->weekendClosures) {
        // 1970-01-03 was a Saturday.
        const qint64 week = 7 * kDayMsDev;
        for (qint64 saturday = floorTo(fromMs - 2 * kDayMsDev, week) + 2 * kDayMsDev; saturday < toMs;
             saturday += week) {
            if (saturday + 2 * kDayMsDev > fromMs)
                closures.append(QJsonObject{{"from_ms", saturday}, {"to_ms", saturday + 2 * kDayMsDev}});
        }
    }
    return DevReply::json(QJsonObject{{"closures", closures}});
}

} // namespace

void addMarketRoutes(DevRouter& router)
{
    const std::shared_ptr<MarketState> state = makeState();
    router.add("GET", QStringLiteral("/instruments"), guarded([state](const DevRequest&) {
                   QJsonArray list;
                   for (const InstrumentSpec& spec : state->data.instruments())
                       list.append(instrumentJson(spec, state->data.historyFromMs()));
                   return DevReply::json(list);
               }));
    router.add("GET", QStringLiteral("/indicators/catalog"), guarded([](const DevRequest&) {
                   QJsonArray list;
                   for (const IndicatorSpec& spec : indicatorCatalog())
                       list.append(spec.toJson());
                   return DevReply::json(list);
               }));
    router.add("GET", QStringLiteral("/candles"),
               guarded([state](const DevRequest& request) { return answerCandles(*state, request); }));
    router.add("GET", QStringLiteral("/candles/live"),
               guarded([state](const DevRequest& request) { return answerLive(*state, request); }));
    router.add("GET", QStringLiteral("/indicators"),
               guarded([state](const DevRequest& request) { return answerIndicators(*state, request); }));
    router.add("GET", QStringLiteral("/orderbook/heatmap"),
               guarded([state](const DevRequest& request) { return answerHeatmap(*state, request); }));
    router.add("GET", QStringLiteral("/instruments/:canonical/coverage"),
               guarded([state](const DevRequest& request) { return answerCoverage(*state, request); }));
    router.add("GET", QStringLiteral("/instruments/:canonical/calendar"),
               guarded([state](const DevRequest& request) { return answerCalendar(*state, request); }));
}

} // namespace talvo::devservice
