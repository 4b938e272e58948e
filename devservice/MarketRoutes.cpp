/*
 * Builds one shared market state and registers the GET market endpoints on the router. Every route
 * goes through answerAs, which builds a MarketAccess for the user and runs the route's handler
 * only when the plan allows the chart. Browser routes get their user from requireSignIn; with a
 * meter, four of them are registered a second time at an integration path, where the meter
 * supplies the user for an API key. The instruments, catalog, live, coverage and calendar answers
 * are built here, while candles, indicators and heatmap come from MarketWindows. The archive
 * routes are added last against the same state, which is returned to the caller.
 */
#include "devservice/MarketRoutes.h"

#include "devservice/ArchiveRoutes.h"
#include "devservice/ExportFile.h"
#include "devservice/MarketAccess.h"
#include "devservice/MarketIndicators.h"
#include "devservice/MarketQuery.h"
#include "devservice/MarketWindows.h"

#include <QDateTime>
#include <QJsonArray>

#include <memory>

namespace talvo::devservice {

namespace {

// Upper bound in milliseconds for every time parameter read here; queryInteger answers larger
// values with a 400, which also keeps fromMs + 3660 days in answerCalendar far from qint64
// overflow.
constexpr qint64 kMaxTime = 9'000'000'000'000'000;

using MarketHandler = std::function<DevReply(MarketState&, const DevRequest&, const MarketAccess&)>;

// Null when the reader produced a value, otherwise a pointer to the 400 reply inside the variant,
// valid only while `param` lives.
template <typename T> const DevReply* failed(const Param<T>& param)
{
    return std::get_if<DevReply>(&param);
}

// Months of history that do not move with the clock, so the same request gets the same answer.
std::shared_ptr<MarketState> makeState()
{
    const qint64 fixedStart = QDateTime(QDate(2026, 8, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // The earlier of the fixed start and today's UTC midnight minus 60 days: until today's day
    // floor is more than 60 days past the fixed start, the second term is the smaller one and the
    // start follows the clock; after that it stays at the fixed start.
    const qint64 historyFrom = std::min(fixedStart, floorTo(marketNowMs(), kDayMsDev) - 60 * kDayMsDev);
    // Fields in declaration order: the data from historyFrom, an archive built over the first 45
    // days, bookFromMs 60 days in, book1mFromMs 100 days in, and activeIndicators left unset so
    // the catalog falls back to the fixed list.
    return std::make_shared<MarketState>(MarketState{MarketData(historyFrom),
                                                     MarketArchive(historyFrom, historyFrom + 45 * kDayMsDev),
                                                     historyFrom + 60 * kDayMsDev,
                                                     historyFrom + 100 * kDayMsDev,
                                                     {}});
}

DevReply answerAs(const DevUser& user, MarketState& state, const DevRequest& request, const MarketHandler& handler)
{
    const MarketAccess access(user);
    // The chart check comes before the handler, so no route reads parameters or data for a plan
    // without the chart.
    if (auto refusal = access.refuseChart())
        return *refusal;
    return handler(state, request, access);
}

// A market route: 401 without a live session, 403 when the plan has no chart.
DevHandler marketRoute(Accounts& accounts, std::shared_ptr<MarketState> state, MarketHandler handler,
                       MarketMeter* meter)
{
    // requireSignIn answers the 401; the closure keeps a share of the state, so the state stays
    // alive as long as the router holds this handler.
    return requireSignIn(accounts, [state = std::move(state), handler = std::move(handler),
                                    meter](const DevRequest& request, const DevUser& user) {
        DevReply reply = answerAs(user, *state, request, handler);
        // Counted after answerAs returns, so refusals (403s, 400s) are counted as well as data
        // answers.
        if (meter)
            meter->countWeb(user, reply);
        return reply;
    });
}

// The same answer for an API key at the integration address.
DevHandler integrationRoute(MarketMeter& meter, std::shared_ptr<MarketState> state, MarketHandler handler)
{
    // The meter is captured by reference and must stay alive as long as the router may call this
    // handler.
    return [&meter, state = std::move(state), handler = std::move(handler)](const DevRequest& request) {
        // The meter is handed the request and a callback that answers for a given user, so the
        // keyed answer is exactly the browser one.
        return meter.keyed(request, [&](const DevUser& user) { return answerAs(user, *state, request, handler); });
    };
}

// history_from_ms is the caller's plan-visible start, the same for every instrument; display_tz
// and book_step are JSON null when the instrument has no time zone or no book.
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
        {"book", spec.book},
        {"book_step", spec.book ? QJsonValue(bookStepOf(spec)) : QJsonValue(QJsonValue::Null)},
    };
}

DevReply answerLive(MarketState& state, const DevRequest& request)
{
    // The instrument comes from the `instrument` query parameter; when it is absent an empty name
    // goes to queryInstrument, which gives the answer.
    const auto instrument =
        queryInstrument(request, state.data, queryText(request, QStringLiteral("instrument")).value_or(QString()));
    if (const DevReply* reply = failed(instrument))
        return *reply;
    const InstrumentSpec& spec = *std::get<const InstrumentSpec*>(instrument);
    const auto live = state.data.liveMinute(spec, marketNowMs());
    // A 404 rather than an empty object when the data has no minute for now.
    if (!live)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no live minute"));
    const int d = spec.priceDecimals;
    // Prices use the instrument's decimals and volume always four.
    return DevReply::json(QJsonObject{{"t", live->tMs},
                                      {"o", roundTo(live->open, d)},
                                      {"h", roundTo(live->high, d)},
                                      {"l", roundTo(live->low, d)},
                                      {"c", roundTo(live->close, d)},
                                      {"v", roundTo(live->volume, 4)}});
}

DevReply answerCoverage(MarketState& state, const DevRequest& request, const MarketAccess& access)
{
    // Here the name is the `:canonical` path parameter, not a query parameter.
    const auto instrument = queryInstrument(request, state.data, request.params.value(QStringLiteral("canonical")));
    if (const DevReply* reply = failed(instrument))
        return *reply;
    const InstrumentSpec& spec = *std::get<const InstrumentSpec*>(instrument);
    const qint64 now = marketNowMs();
    return DevReply::json(QJsonObject{
        {"instrument", spec.canonical},
        {"as_of", floorTo(now, kMinuteMs)},
        {"history_from_ms", access.visibleFromMs(state.data.historyFromMs(), now)},
        {"a_ms", state.data.historyFromMs()},
        {"b_ms", state.archive.boundaryMs()},
        {"load_max_days", MarketArchive::kMaxDays},
        {"load_idle_hours", state.archive.knobs().idleHours},
        {"loaded", state.archive.loadedJson(spec.canonical, now)},
        {"book_from_ms", spec.bookStored ? QJsonValue(double(state.bookFromMs)) : QJsonValue(QJsonValue::Null)},
        {"book_1m_from_ms", state.book1mFromMs},
    });
}

// The closures of the instrument's trading calendar overlapping [from, to]; without one, weekend
// closures (Saturday and Sunday, UTC) of a market that closes.
DevReply answerCalendar(MarketState& state, const DevRequest& request)
{
    const auto instrument = queryInstrument(request, state.data, request.params.value(QStringLiteral("canonical")));
    // from and to both default to 0; with neither given the range is empty and no closures are
    // listed.
    const auto from = queryInteger(request, QStringLiteral("from"), 0, kMaxTime, 0);
    const auto to = queryInteger(request, QStringLiteral("to"), 0, kMaxTime, 0);
    for (const DevReply* reply : {failed(instrument), failed(from), failed(to)}) {
        if (reply)
            return *reply;
    }
    const qint64 fromMs = *std::get<std::optional<qint64>>(from);
    // to is capped at 3660 days after from, which bounds the weekend loop below to about 523
    // iterations.
    const qint64 toMs = std::min(*std::get<std::optional<qint64>>(to), fromMs + 3660 * kDayMsDev);
    QJsonArray closures;
    const InstrumentSpec& listed = *std::get<const InstrumentSpec*>(instrument);
    // A calendar lookup that is set and returns a value wins, even with an empty list; when it
    // returns nothing, the weekend rule applies.
    if (const auto kept = state.calendars ? state.calendars(listed.canonical, fromMs, toMs) : std::nullopt) {
        for (const auto& [closedFrom, closedTo] : *kept)
            closures.append(QJsonObject{{"from_ms", closedFrom}, {"to_ms", closedTo}});
    } else if (listed.weekendClosures) {
        // 1970-01-03 was a Saturday.
        const qint64 week = 7 * kDayMsDev;
        // Shifting by two days before flooring to a week and back gives the latest Saturday
        // midnight at or before fromMs: fromMs at 4 days becomes 2 days, floors to 0, and yields
        // the Saturday at 2 days.
        for (qint64 saturday = floorTo(fromMs - 2 * kDayMsDev, week) + 2 * kDayMsDev; saturday < toMs;
             saturday += week) {
            // Skips a weekend that ended at or before fromMs but keeps one still under way: fromMs
            // at 3 days includes the weekend from 2 to 4 days, and fromMs at 5 days skips it.
            if (saturday + 2 * kDayMsDev > fromMs)
                closures.append(QJsonObject{{"from_ms", saturday}, {"to_ms", saturday + 2 * kDayMsDev}});
        }
    }
    return DevReply::json(QJsonObject{{"closures", closures}});
}

// The catalog lists the indicator families of the plan; without indicators it is refused.
DevReply answerCatalog(const MarketState& state, const MarketAccess& access)
{
    // Refused as a whole before anything is listed, with the missing feature named in the details.
    if (!access.grants(QStringLiteral("indicators")))
        return DevReply::error(403, QStringLiteral("forbidden"), QStringLiteral("indicators are not part of your plan"),
                               QJsonObject{{"feature", "indicators"}});
    QJsonArray list;
    if (state.activeIndicators) {
        // With a user catalog, each entry is kept only when its visibility group is granted;
        // otherwise the fixed catalog is filtered by indicator type.
        for (const auto& [indicator, group] : state.activeIndicators()) {
            if (access.grants(QStringLiteral("indicators"), group))
                list.append(indicator.toJson());
        }
        return DevReply::json(list);
    }
    for (const IndicatorSpec& indicator : indicatorCatalog()) {
        if (access.includesType(indicator.type))
            list.append(indicator.toJson());
    }
    return DevReply::json(list);
}

} // namespace

std::shared_ptr<MarketState> addMarketRoutes(DevRouter& router, Accounts& accounts, MarketMeter* meter)
{
    // One state for every route registered here, the archive routes and the caller.
    std::shared_ptr<MarketState> state = makeState();
    // Captures router, accounts, state and meter by reference, so it is used only during this
    // call.
    const auto add = [&](const QString& path, MarketHandler handler) {
        router.add("GET", path, marketRoute(accounts, state, handler, meter));
    };
    // The integration API's names for the data a key may read.
    static const QHash<QString, QString> kIntegrationPaths{{"/instruments", "/integration/instruments"},
                                                           {"/candles", "/integration/candles"},
                                                           {"/indicators", "/integration/indicators"},
                                                           {"/orderbook/heatmap", "/integration/heatmap"}};
    const auto addKeyed = [&](const QString& path, MarketHandler handler) {
        // Without a meter only the browser route exists.
        if (meter)
            router.add("GET", kIntegrationPaths.value(path), integrationRoute(*meter, state, handler));
        add(path, std::move(handler));
    };
    addKeyed(QStringLiteral("/instruments"), [](MarketState& market, const DevRequest&, const MarketAccess& access) {
        // The plan's visible start is computed once per request and shared by all instruments.
        const qint64 visibleFrom = access.visibleFromMs(market.data.historyFromMs(), marketNowMs());
        QJsonArray list;
        for (const InstrumentSpec& spec : market.data.instruments())
            list.append(instrumentJson(spec, visibleFrom));
        return DevReply::json(list);
    });
    add(QStringLiteral("/indicators/catalog"), [](MarketState& market, const DevRequest&, const MarketAccess& access) {
        return answerCatalog(market, access);
    });
    addKeyed(QStringLiteral("/candles"), answerCandles);
    add(QStringLiteral("/candles/live"), [](MarketState& market, const DevRequest& request, const MarketAccess&) {
        return answerLive(market, request);
    });
    addKeyed(QStringLiteral("/indicators"), answerIndicators);
    addKeyed(QStringLiteral("/orderbook/heatmap"), answerHeatmap);
    add(QStringLiteral("/instruments/:canonical/coverage"), answerCoverage);
    add(QStringLiteral("/instruments/:canonical/calendar"),
        [](MarketState& market, const DevRequest& request, const MarketAccess&) {
            return answerCalendar(market, request);
        });
    // The archive routes share the same state as the market routes.
    addArchiveRoutes(router, state);
    return state;
}

} // namespace talvo::devservice
