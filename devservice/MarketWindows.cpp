/*
 * Answers the window routes (candles, indicators and the order-book heatmap) from the shared
 * MarketState, and provides the clock and rounding helpers the other market routes use. Each
 * answer reads all its parameters first and returns the first 400, then applies the plan's
 * refusals (replay, age, indicators or book) before any data is read. It then picks the as-of
 * minute, reads candles from MarketData and trims them to what the plan shows and the archive
 * holds. servedFrom decides where the served part starts; with archive=true it asks the archive to
 * load missing days and passes on the archive's refusal with its hold time. When the window has a
 * candle at or after that start, servedFrom also records the use of the archive's days.
 */
#include "devservice/MarketWindows.h"

#include "devservice/IndicatorAnswer.h"
#include "devservice/MarketBook.h"
#include "devservice/MarketIndicators.h"
#include "devservice/MarketQuery.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>

namespace talvo::devservice {

namespace {

// Cap on the `count` parameter; 400 is the default when it is absent.
constexpr qint64 kMaxCount = 5000;
// A heatmap request may span at most this many columns of its time frame.
constexpr qint64 kMaxHeatmapColumns = 400;
// Same time bound as the other market routes: larger values are a 400.
constexpr qint64 kMaxTime = 9'000'000'000'000'000;
// Upper bound of the `min_step` parameter.
constexpr double kMaxPrice = 1e12;

template <typename T> const DevReply* failed(const Param<T>& param)
{
    return std::get_if<DevReply>(&param);
}

// The as-of of a request: now's minute, or the replay minute `at` (never in the future).
qint64 asOfFor(std::optional<qint64> atMs)
{
    // Rounds down to the minute and never goes past now: an `at` an hour ahead gives the current
    // minute, and an `at` at 12:34:56.789 gives 12:34:00.
    const qint64 current = floorTo(marketNowMs(), kMinuteMs);
    return atMs ? std::min(current, floorTo(*atMs, kMinuteMs)) : current;
}

// Replay needs its feature; no window may end before the oldest day the plan shows.
std::optional<DevReply> refuseWindow(const MarketAccess& access, std::optional<qint64> atMs,
                                     std::optional<qint64> endMs, qint64 nowMs)
{
    // The replay check applies only when `at` counts as a replay minute and runs before the age
    // check.
    if (atMs && isReplayMinute(*atMs, nowMs)) {
        if (auto refusal = access.refuseReplay())
            return refusal;
    }
    // The age check uses end when given, else at, else now.
    return access.refuseOlderThanPlan(endMs ? *endMs : atMs ? *atMs : nowMs, nowMs);
}

std::variant<qint64, DevReply> servedPart(MarketState& state, const InstrumentSpec& spec,
                                          const std::vector<Candle>& window, qint64 visibleFromMs, bool archive,
                                          qint64 nowMs)
{
    // The first candle the plan shows; the window is assumed to be in time order.
    auto first = std::find_if(window.begin(), window.end(), [&](const Candle& c) { return c.tMs >= visibleFromMs; });
    // When no candle is visible, or the archive already holds the first visible one, the served
    // part starts at the plan's start.
    if (first == window.end() || state.archive.holds(spec.canonical, first->tMs, nowMs))
        return visibleFromMs;
    if (archive) {
        // A refusal is turned into the route's error, with the archive's hold time carried as the
        // reply's delay.
        if (auto refusal = state.archive.load(spec.canonical, first->tMs, nowMs)) {
            DevReply reply = DevReply::error(refusal->status, refusal->code, refusal->message, refusal->details);
            reply.delayMs = int(refusal->holdMs);
            return reply;
        }
        return visibleFromMs;
    }
    // Without archive loading, serving starts at the first visible candle the archive holds: with
    // visible candles at 100..500 and archive data from 300, the result is 300.
    const auto held = std::find_if(first, window.end(),
                                   [&](const Candle& c) { return state.archive.holds(spec.canonical, c.tMs, nowMs); });
    // kMaxTime when none is held, so the caller's trim leaves no candle.
    return held == window.end() ? kMaxTime : held->tMs;
}

// Where the served part of a window starts: the database holds nothing older than its boundary
// unless an archive load brought it in. With `archive` the missing days are loaded instead,
// answered by the archive's 409 (or 422 when too many days are missing). Serving loaded days
// counts as their use.
std::variant<qint64, DevReply> servedFrom(MarketState& state, const InstrumentSpec& spec,
                                          const std::vector<Candle>& window, qint64 visibleFromMs, bool archive,
                                          qint64 nowMs)
{
    auto from = servedPart(state, spec, window, visibleFromMs, archive, nowMs);
    if (const qint64* fromMs = std::get_if<qint64>(&from)) {
        // The use is recorded from the first candle at or after the served start; nothing is
        // recorded on a refusal or when no candle lies that late.
        const auto first =
            std::find_if(window.begin(), window.end(), [&](const Candle& c) { return c.tMs >= *fromMs; });
        if (first != window.end())
            state.archive.use(spec.canonical, first->tMs, nowMs);
    }
    return from;
}

QJsonObject candlesJson(const InstrumentSpec& spec, const std::vector<Candle>& candles, qint64 asOfMs, qint64 periodMs)
{
    // Parallel arrays: index i of each array describes the same candle.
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
    // The last candle is still open when its period ends after the as-of: a 5-minute candle at
    // 12:00 with an as-of of 12:03 gives 12:05 > 12:03, so it is open.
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

} // namespace

qint64 marketNowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 floorTo(qint64 value, qint64 step)
{
    // Floors toward negative infinity for any sign when step > 0: for -1 and step 10, -1 % 10 is
    // -1, (-1 + 10) % 10 is 9, and the result is -10.
    return value - ((value % step) + step) % step;
}

double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Scales by 10^decimals and uses std::round, so a half rounds away from zero.
    return std::round(value * scale) / scale;
}

DevReply answerCandles(MarketState& state, const DevRequest& request, const MarketAccess& access)
{
    const auto instrument =
        queryInstrument(request, state.data, queryText(request, QStringLiteral("instrument")).value_or(QString()));
    const auto tf = queryTimeFrame(request);
    // count always has a value through its fallback, while at and end have none and may be empty.
    const auto count = queryInteger(request, QStringLiteral("count"), 1, kMaxCount, 400);
    const auto at = queryInteger(request, QStringLiteral("at"), 0, kMaxTime);
    const auto end = queryInteger(request, QStringLiteral("end"), 0, kMaxTime);
    const auto archive = queryArchive(request);
    for (const DevReply* reply :
         {failed(instrument), failed(tf), failed(count), failed(at), failed(end), failed(archive)}) {
        if (reply)
            return *reply;
    }
    const InstrumentSpec& spec = *std::get<const InstrumentSpec*>(instrument);
    const qint64 now = marketNowMs();
    const auto atMs = std::get<std::optional<qint64>>(at);
    const auto endMs = std::get<std::optional<qint64>>(end);
    const qint64 visibleFrom = access.visibleFromMs(state.data.historyFromMs(), now);
    // All plan refusals come before candles are read or the archive is touched.
    if (auto refusal = refuseWindow(access, atMs, endMs, now))
        return *refusal;
    const qint64 asOf = asOfFor(atMs);
    // Without end the window is not limited at its end (kMaxTime), only by the as-of and the
    // count.
    std::vector<Candle> candles = state.data.candles(spec, std::get<int>(tf), asOf, endMs.value_or(kMaxTime),
                                                     int(*std::get<std::optional<qint64>>(count)));
    const auto from = servedFrom(state, spec, candles, visibleFrom, std::get<bool>(archive), now);
    if (const DevReply* refusal = std::get_if<DevReply>(&from))
        return *refusal;
    // Drops candles before the served start and any the archive does not hold, so the answer may
    // have gaps and fewer than `count` candles.
    std::erase_if(candles, [&](const Candle& candle) {
        return candle.tMs < std::get<qint64>(from) || !state.archive.holds(spec.canonical, candle.tMs, now);
    });
    return DevReply::json(candlesJson(spec, candles, asOf, qint64(std::get<int>(tf)) * kMinuteMs));
}

DevReply answerIndicators(MarketState& state, const DevRequest& request, const MarketAccess& access)
{
    const auto instrument =
        queryInstrument(request, state.data, queryText(request, QStringLiteral("instrument")).value_or(QString()));
    const auto tf = queryTimeFrame(request);
    const auto count = queryInteger(request, QStringLiteral("count"), 1, kMaxCount, 400);
    const auto at = queryInteger(request, QStringLiteral("at"), 0, kMaxTime);
    const auto end = queryInteger(request, QStringLiteral("end"), 0, kMaxTime);
    // future is capped at 1000 and fan at 5, both defaulting to 0.
    const auto future = queryInteger(request, QStringLiteral("future"), 0, 1000, 0);
    const auto fan = queryInteger(request, QStringLiteral("fan"), 0, 5, 0);
    const auto archive = queryArchive(request);
    for (const DevReply* reply : {failed(instrument), failed(tf), failed(count), failed(at), failed(end),
                                  failed(future), failed(fan), failed(archive)}) {
        if (reply)
            return *reply;
    }
    // fwd is checked only after the other parameters; an absent fwd is parsed from an empty
    // string.
    const auto forward = parseForwardParameter(queryText(request, QStringLiteral("fwd")).value_or(QString()));
    if (!forward)
        return badRequest(QStringLiteral("fwd does not read"));
    IndicatorsParams params;
    params.instrument = std::get<const InstrumentSpec*>(instrument);
    params.viewMinutes = std::get<int>(tf);
    // Empty pieces are skipped: "a,,b" gives two codes, and an empty or absent value is a 400.
    params.codes = queryText(request, QStringLiteral("codes")).value_or(QString()).split(u',', Qt::SkipEmptyParts);
    if (params.codes.isEmpty())
        return badRequest(QStringLiteral("codes are required"));
    params.count = int(*std::get<std::optional<qint64>>(count));
    params.endMs = std::get<std::optional<qint64>>(end);
    const auto atMs = std::get<std::optional<qint64>>(at);
    // With end, at is ignored both here and in the replay check, so a window request never counts
    // as replay.
    params.asOfMs = asOfFor(params.endMs ? std::nullopt : atMs);
    params.future = int(*std::get<std::optional<qint64>>(future));
    params.fan = int(*std::get<std::optional<qint64>>(fan));
    params.forward = *forward;
    params.forwardAtForecast = queryText(request, QStringLiteral("fwd_at")) == QLatin1String("forecast");
    // Mode precedence: end gives window, then at gives replay, otherwise current.
    params.mode = params.endMs ? QStringLiteral("window") : atMs ? QStringLiteral("replay") : QStringLiteral("current");

    QStringList types;
    // Codes without a spec add no type to the plan check.
    for (const QString& code : params.codes) {
        if (const IndicatorSpec* indicator = indicatorSpec(code))
            types << indicator->type;
    }
    if (auto refusal = access.refuseIndicators(types, !params.forward.empty(), params.forwardAtForecast))
        return *refusal;
    const qint64 now = marketNowMs();
    const qint64 visibleFrom = access.visibleFromMs(state.data.historyFromMs(), now);
    if (auto refusal = refuseWindow(access, params.endMs ? std::nullopt : atMs, params.endMs, now))
        return *refusal;
    // The point budget is checked before candles are read, and the 422 names both the count and
    // the limit.
    const qint64 points = pointsAsked(params);
    if (points > kPointBudget) {
        return DevReply::error(422, QStringLiteral("too_many_points"),
                               QStringLiteral("%1 points asked, at most %2 allowed").arg(points).arg(kPointBudget),
                               QJsonObject{{"points", points}, {"limit", kPointBudget}});
    }
    const std::vector<Candle> window = state.data.candles(*params.instrument, params.viewMinutes, params.asOfMs,
                                                          params.endMs.value_or(kMaxTime), params.count);
    const auto from = servedFrom(state, *params.instrument, window, visibleFrom, std::get<bool>(archive), now);
    if (const DevReply* refusal = std::get_if<DevReply>(&from))
        return *refusal;
    // Unlike candles, the window is not trimmed here; the served start is passed on to
    // indicatorsAnswer instead.
    params.servedFromMs = std::get<qint64>(from);
    return DevReply::json(indicatorsAnswer(state.data, params));
}

DevReply answerHeatmap(MarketState& state, const DevRequest& request, const MarketAccess& access)
{
    const auto instrument =
        queryInstrument(request, state.data, queryText(request, QStringLiteral("instrument")).value_or(QString()));
    const auto tf = queryTimeFrame(request);
    const auto from = queryInteger(request, QStringLiteral("from"), 0, kMaxTime);
    const auto to = queryInteger(request, QStringLiteral("to"), 0, kMaxTime);
    const auto minStep = queryNumber(request, QStringLiteral("min_step"), 0, kMaxPrice, 0);
    for (const DevReply* reply : {failed(instrument), failed(tf), failed(from), failed(to), failed(minStep)}) {
        if (reply)
            return *reply;
    }
    const InstrumentSpec& spec = *std::get<const InstrumentSpec*>(instrument);
    // The book refusal for this instrument comes before from and to are validated.
    if (auto refusal = access.refuseBook(spec.canonical))
        return *refusal;
    const auto fromMs = std::get<std::optional<qint64>>(from);
    const auto toMs = std::get<std::optional<qint64>>(to);
    // Both bounds are required and to must be after from; equal values are a 400.
    if (!fromMs || !toMs || *toMs <= *fromMs)
        return badRequest(QStringLiteral("from and to are required, to after from"));
    const qint64 period = qint64(std::get<int>(tf)) * kMinuteMs;
    const qint64 firstColumn = floorTo(*fromMs, period);
    // Rounds up to whole periods from the floored start: with 5 minutes, from 12:02 and to 12:20,
    // firstColumn is 12:00 and the result is 4 columns.
    const qint64 columns = (*toMs - firstColumn + period - 1) / period;
    if (columns > kMaxHeatmapColumns)
        return badRequest(QStringLiteral("at most %1 columns per request").arg(kMaxHeatmapColumns));
    const qint64 now = marketNowMs();
    const qint64 visibleFrom = access.visibleFromMs(state.data.historyFromMs(), now);
    // The age check uses `to`, the end of the requested span.
    if (auto refusal = access.refuseOlderThanPlan(*toMs, now))
        return *refusal;
    std::vector<Candle> candles =
        state.data.candles(spec, std::get<int>(tf), asOfFor(std::nullopt), *toMs, int(columns));
    std::erase_if(candles, [&](const Candle& c) {
        // Drops columns before the requested start, before the stored book and before the plan's
        // visible start.
        return c.tMs < firstColumn || c.tMs < state.bookFromMs || c.tMs < visibleFrom;
    });
    return DevReply::json(orderBookHeatmap(spec, candles, std::get<double>(minStep)));
}

} // namespace talvo::devservice
