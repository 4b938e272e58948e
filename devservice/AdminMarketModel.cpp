/*
 * Builds the administration's in-memory state at construction and answers lookups and JSON views
 * over it. The constructor seeds sources, two calendars, two crawler groups, one admin record per
 * market listing and a few gaps, all drawing ids from one counter. Admin records refer to market
 * listings by canonical name only. The views look the listing up again on each call, so status,
 * zone and symbol come from the market, while calendar, group, book and history start come from
 * here.
 */
#include "devservice/AdminMarketModel.h"

#include "devservice/MarketWindows.h"

namespace talvo::devservice {

namespace {

// One hour in milliseconds, used for the seeded pause time and the gap offsets.
constexpr qint64 kHourMs = 3'600'000;
const QString kCryptoCalendar = QStringLiteral("CRYPTO_24_7");
const QString kWeekendCalendar = QStringLiteral("WEEKEND_UTC");

// A missing text becomes JSON null rather than empty text.
QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

AdminMarketModel::AdminMarketModel(std::shared_ptr<MarketState> market, qint64 nowMs)
    : m_market(std::move(market))
{
    // seed needs the current time to place the paused stamp and the gaps in the past.
    seed(nowMs);
}

void AdminMarketModel::seed(qint64 nowMs)
{
    // Each seeded source gets the same caps and limits; only code, name, kind, adapter, base_url
    // and enabled differ.
    const auto addSource = [this](const QString& code, const QString& name, const QString& kind, const QString& adapter,
                                  const QJsonValue& baseUrl, bool enabled) {
        m_sources.push_back(SourceSpec{nextId(), QJsonObject{{"code", code},
                                                             {"name", name},
                                                             {"kind", kind},
                                                             {"adapter", adapter},
                                                             {"base_url", baseUrl},
                                                             {"caps", QJsonObject{{"book", true}, {"trades", true}}},
                                                             {"limits", QJsonObject{{"weight_per_min", 1200}}},
                                                             {"enabled", enabled}}});
    };
    addSource(QStringLiteral("BINANCE"), QStringLiteral("Binance Spot"), QStringLiteral("crypto_exchange"),
              QStringLiteral("binance_spot"), QStringLiteral("https://api.binance.com"), true);
    addSource(QStringLiteral("BINANCE_USDM"), QStringLiteral("Binance USDⓈ-M Futures"),
              QStringLiteral("crypto_exchange"), QStringLiteral("binance_usdm"),
              QStringLiteral("https://fapi.binance.com"), true);
    addSource(QStringLiteral("FILE"), QStringLiteral("File import"), QStringLiteral("file"), QStringLiteral("file"),
              QJsonValue::Null, false);

    // Ids follow call order on a fresh counter. The three sources get 1 to 3, the calendars 4 and
    // 5, the weekend rule 6, the groups 7 and 8, and the instruments 9 upward.
    CalendarSpec crypto{
        nextId(), kCryptoCalendar, QStringLiteral("Crypto, around the clock"), QStringLiteral("UTC"), std::nullopt, {}};
    CalendarSpec weekend{nextId(),
                         kWeekendCalendar,
                         QStringLiteral("Closed at weekends"),
                         QStringLiteral("UTC"),
                         QStringLiteral("Saturday and Sunday, UTC"),
                         {}};
    // Only the weekend calendar carries a closure rule; the crypto calendar's rule list stays
    // empty.
    weekend.rules.push_back(ClosureRuleSpec{nextId(),
                                            QStringLiteral("weekly"),
                                            6,
                                            1,
                                            {},
                                            {},
                                            QStringLiteral("00:00"),
                                            QStringLiteral("00:00"),
                                            {},
                                            {},
                                            QStringLiteral("Weekend")});
    // Order matters: index 0 must be the crypto calendar and index 1 the weekend one, because the
    // instrument loop below picks them by index.
    m_calendars = {crypto, weekend};

    // Kept so that every seeded instrument joins this group; the second group starts disabled and
    // holds no instruments.
    const qint64 mainGroup = nextId();
    m_groups.push_back(GroupSpec{mainGroup, QJsonObject{{"name", "crypto-main"},
                                                        {"range_id", 1},
                                                        {"data_db", "talvo_data_crypto"},
                                                        {"max_instruments", 20},
                                                        {"enabled", true}}});
    m_groups.push_back(GroupSpec{nextId(), QJsonObject{{"name", "spare"},
                                                       {"range_id", 2},
                                                       {"data_db", "talvo_data_spare"},
                                                       {"max_instruments", 10},
                                                       {"enabled", false}}});

    // One admin record per market listing, in the market's order, so m_instruments[i] mirrors the
    // i-th listing at construction.
    for (const InstrumentSpec& listing : m_market->data.instruments()) {
        InstrumentAdmin admin;
        admin.id = nextId();
        admin.canonical = listing.canonical;
        // Listings with weekend closures follow the weekend calendar; all others follow the crypto
        // one.
        admin.calendarId = listing.weekendClosures ? m_calendars[1].id : m_calendars[0].id;
        admin.groupId = mainGroup;
        admin.historyFromMs = m_market->data.historyFromMs();
        // Only retired listings start with indicators disabled.
        admin.indicatorsEnabled = listing.status != u"retired";
        if (listing.book)
            admin.book = QJsonObject{{"step", 10}, {"range_pct", 2}};
        if (listing.status == u"paused")
            admin.pausedAtMs = nowMs - 3 * kHourMs;
        m_instruments.push_back(admin);
    }

    // Gaps are anchored at nowMs floored to kDayMsDev. For example, the first gap runs from 3 h to
    // 3 h 42 min past the day start two days back, and resolves at 5 h.
    const qint64 day = floorTo(nowMs, kDayMsDev);
    const auto addGap = [this](const QString& instrument, qint64 instrumentId, const QString& kind, qint64 from,
                               qint64 to, std::optional<qint64> resolved, const QString& note) {
        // detectedAtMs is always five minutes after the gap's end.
        m_gaps.push_back(
            GapSpec{nextId(), instrument, instrumentId, kind, from, to, to + 5 * kMinuteMs, resolved, note});
    };
    // Indexing front() and [1] requires at least two market listings at construction.
    const InstrumentAdmin& btc = m_instruments.front();
    addGap(btc.canonical, btc.id, QStringLiteral("downtime"), day - 2 * kDayMsDev + 3 * kHourMs,
           day - 2 * kDayMsDev + 3 * kHourMs + 42 * kMinuteMs, day - 2 * kDayMsDev + 5 * kHourMs,
           QStringLiteral("Exchange maintenance"));
    addGap(btc.canonical, btc.id, QStringLiteral("filled"), day - kDayMsDev + 9 * kHourMs,
           day - kDayMsDev + 9 * kHourMs + 7 * kMinuteMs, day - kDayMsDev + 10 * kHourMs,
           QStringLiteral("Refetched from the REST API"));
    addGap(m_instruments[1].canonical, m_instruments[1].id, QStringLiteral("source_error"), day - 3 * kHourMs,
           day - 2 * kHourMs, std::nullopt, QStringLiteral("HTTP 503 from the source"));
    // This gap has no name, only an id that matches no admin record, so gapsJson reports it under
    // instrument_id instead of instrument.
    addGap(QString(), 9999, QStringLiteral("expected"), day - 4 * kDayMsDev, day - 3 * kDayMsDev, day - 3 * kDayMsDev,
           QStringLiteral("Instrument removed since"));
}

// Linear search by id. The returned pointer points into the vector, so it is no longer valid once
// that vector grows.
SourceSpec* AdminMarketModel::source(qint64 id)
{
    for (SourceSpec& each : m_sources) {
        if (each.id == id)
            return &each;
    }
    return nullptr;
}

CalendarSpec* AdminMarketModel::calendar(qint64 id)
{
    for (CalendarSpec& each : m_calendars) {
        if (each.id == id)
            return &each;
    }
    return nullptr;
}

GroupSpec* AdminMarketModel::group(qint64 id)
{
    for (GroupSpec& each : m_groups) {
        if (each.id == id)
            return &each;
    }
    return nullptr;
}

// Same rule: a pointer from here must not be kept across a push_back to m_instruments.
InstrumentAdmin* AdminMarketModel::instrument(qint64 id)
{
    for (InstrumentAdmin& each : m_instruments) {
        if (each.id == id)
            return &each;
    }
    return nullptr;
}

// A paused listing without a stamp falls through to the active rule. For an active listing at
// 12:34:56, the result is the 12:33:00 minute.
std::optional<qint64> AdminMarketModel::lastMinuteOf(const InstrumentAdmin& instrument, qint64 nowMs) const
{
    const InstrumentSpec* listing = m_market->data.instrument(instrument.canonical);
    if (!listing || listing->status == u"retired")
        return std::nullopt;
    if (listing->status == u"paused" && instrument.pausedAtMs)
        return floorTo(*instrument.pausedAtMs, kMinuteMs);
    return floorTo(nowMs, kMinuteMs) - kMinuteMs;
}

QJsonObject AdminMarketModel::instrumentJson(const InstrumentAdmin& instrument, qint64 nowMs) const
{
    const InstrumentSpec* listing = m_market->data.instrument(instrument.canonical);
    // An admin record whose listing is missing from the market yields an empty object rather than
    // a partial one.
    if (!listing)
        return {};
    const std::optional<qint64> last = lastMinuteOf(instrument, nowMs);
    return QJsonObject{
        {"id", instrument.id},
        {"canonical", listing->canonical},
        {"symbol", listing->symbol},
        {"asset_class", instrument.assetClass},
        {"base", listing->base},
        {"quote", listing->quote},
        {"price_decimals", listing->priceDecimals},
        {"calendar_id", instrument.calendarId},
        {"group_id", instrument.groupId},
        {"status", listing->status},
        {"indicators_enabled", instrument.indicatorsEnabled},
        {"book", instrument.book},
        {"history_from_ms", instrument.historyFromMs},
        {"display_tz", textOrNull(listing->displayTz)},
        {"entitlement_grp", instrument.entitlementGroup},
        {"last_minute_ms", last ? QJsonValue(static_cast<double>(*last)) : QJsonValue(QJsonValue::Null)},
    };
}

// Each enabled group reports two fixed nodes named after the group with -a and -b, and -a is the
// leader. A disabled group reports no nodes, no instruments and a null leader.
QJsonArray AdminMarketModel::nodesJson(qint64 nowMs) const
{
    QJsonArray groups;
    for (const GroupSpec& group : m_groups) {
        const bool enabled = group.fields.value("enabled").toBool();
        QJsonArray nodes;
        QJsonArray instruments;
        if (enabled) {
            const QString prefix = group.fields.value("name").toString();
            nodes.append(QJsonObject{{"node_id", QString(prefix + QStringLiteral("-a"))},
                                     {"role", "LEADER"},
                                     {"term", 7},
                                     {"ip", "10.0.1.11"},
                                     {"grpc_port", 7443}});
            nodes.append(QJsonObject{{"node_id", QString(prefix + QStringLiteral("-b"))},
                                     {"role", "follower"},
                                     {"term", 7},
                                     {"ip", "10.0.1.12"},
                                     {"grpc_port", 7443}});
            // Instruments are gathered by groupId on each call, so moving one to another group
            // moves it in this view.
            for (const InstrumentAdmin& instrument : m_instruments) {
                if (instrument.groupId != group.id)
                    continue;
                const std::optional<qint64> last = lastMinuteOf(instrument, nowMs);
                instruments.append(
                    QJsonObject{{"canonical", instrument.canonical},
                                {"last_minute_ms", last ? QJsonValue(static_cast<double>(*last)) : QJsonValue::Null}});
            }
        }
        groups.append(QJsonObject{
            {"group", group.fields.value("name")},
            {"range_id", group.fields.value("range_id")},
            {"leader", enabled ? QJsonValue(group.fields.value("name").toString() + QStringLiteral("-a"))
                               : QJsonValue(QJsonValue::Null)},
            {"nodes", nodes},
            {"instruments", instruments},
        });
    }
    return groups;
}

QJsonArray AdminMarketModel::gapsJson(const GapQuery& query) const
{
    QJsonArray gaps;
    // Walks backwards so the newest gaps come first. The instrument and kind filters apply only
    // when non-empty.
    for (auto it = m_gaps.rbegin(); it != m_gaps.rend(); ++it) {
        const GapSpec& gap = *it;
        if (!query.instrument.isEmpty() && gap.instrument != query.instrument)
            continue;
        if (!query.kind.isEmpty() && gap.kind != query.kind)
            continue;
        // The test keeps any overlap, with inclusive ends. For a query from 100 to 200, a gap from
        // 50 to 100 is kept and a gap from 201 to 300 is dropped.
        if ((query.fromMs && gap.toMs < *query.fromMs) || (query.toMs && gap.fromMs > *query.toMs))
            continue;
        QJsonObject object{{"id", gap.id},
                           {"kind", gap.kind},
                           {"from_ms", gap.fromMs},
                           {"to_ms", gap.toMs},
                           {"detected_at", gap.detectedAtMs},
                           {"resolved_at", gap.resolvedAtMs ? QJsonValue(static_cast<double>(*gap.resolvedAtMs))
                                                            : QJsonValue(QJsonValue::Null)},
                           {"note", gap.note}};
        // An unnamed gap reports instrument_id and never instrument, and a named gap does the
        // reverse.
        if (gap.instrument.isEmpty())
            object.insert("instrument_id", gap.instrumentId);
        else
            object.insert("instrument", gap.instrument);
        gaps.append(object);
    }
    return gaps;
}

// Uses the first admin record with this canonical name. An unknown instrument and a calendar id
// that matches no calendar both end in nullopt.
std::optional<std::vector<std::pair<qint64, qint64>>> AdminMarketModel::closuresOf(const QString& canonical,
                                                                                   qint64 fromMs, qint64 toMs) const
{
    for (const InstrumentAdmin& instrument : m_instruments) {
        if (instrument.canonical != canonical)
            continue;
        for (const CalendarSpec& calendar : m_calendars) {
            if (calendar.id == instrument.calendarId)
                return calendarClosures(calendar, fromMs, toMs);
        }
    }
    return std::nullopt;
}

} // namespace talvo::devservice
