// The instrument routes of the market administration: add, change (status, order book,
// exchange zone) and backfill. Part of AdminMarketRoutes.

#include "devservice/AdminMarketRoutes.h"
#include "devservice/MarketWindows.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace talvo::devservice {

namespace {

// Inclusive upper bound for price_decimals in addInstrument: any value from 0 through 10 passes.
constexpr int kMaxPriceDecimals = 10;
// Base for the seed of a listing added at runtime. The seed is this base plus the number of
// administered instruments before the push, so with 3 known instruments the new seed is 10003.
constexpr quint64 kFirstAddedSeed = 10'000;
// The only asset_class values addInstrument accepts; any other text is refused with 400.
const QStringList kAssetClasses{QStringLiteral("crypto"), QStringLiteral("fx"), QStringLiteral("commodity"),
                                QStringLiteral("metal"), QStringLiteral("index")};
// The statuses changeInstrument may set. A retired listing cannot be set or left through this
// route.
const QStringList kStatuses{QStringLiteral("active"), QStringLiteral("paused")};

// Plain wall clock. The offset that POST /dev/indicators applies does not reach these routes.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

DevReply refuse(const QString& message)
{
    return DevReply::error(400, QStringLiteral("bad_request"), message);
}

// A parse error and a non-object document both give nullopt, and callers turn either into the same
// 400.
std::optional<QJsonObject> bodyOf(const DevRequest& request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.http.body());
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

// Accepts an id as a JSON number or as a numeric string; a fractional number is truncated.
// Anything else reads as 0, which matches nothing, because the model hands out ids from 1.
qint64 idOf(const QJsonValue& value)
{
    return value.isDouble() ? static_cast<qint64>(value.toDouble()) : value.toString().toLongLong();
}

// Only a finite number above 0 passes; strings, zero and negatives fail.
bool positive(const QJsonValue& value)
{
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() > 0;
}

// null, or a zone the time-zone database knows.
std::optional<std::optional<QString>> zoneOf(const QJsonValue& value)
{
    // The outer optional is empty only for an unknown zone. An inner empty optional means "no
    // zone", which null, a missing key and blank text all give.
    if (value.isNull() || value.isUndefined())
        return std::optional<QString>();
    // A non-string value reads as empty text, so it clears the zone rather than being refused.
    const QString zone = value.toString().trimmed();
    if (zone.isEmpty())
        return std::optional<QString>();
    // The id must be known to the time-zone database; for example, "UTC" passes and a misspelt
    // name gives nullopt and a 400.
    if (!QTimeZone::isTimeZoneIdAvailable(zone.toUtf8()))
        return std::nullopt;
    return std::optional<QString>(zone);
}

} // namespace

// Checks run in a fixed order and the first failure is answered. Nothing is stored until every
// check passes, so a refused request leaves both the market and the model unchanged.
DevReply AdminMarketRoutes::addInstrument(const DevRequest& request, const DevUser& user)
{
    const std::optional<QJsonObject> body = bodyOf(request);
    if (!body)
        return refuse(QStringLiteral("the body must be an object"));
    const SourceSpec* source = m_model.source(idOf(body->value("source_id")));
    if (!source)
        return refuse(QStringLiteral("unknown source"));
    // Trimming and upper-casing happen before validation, so " ethusd " is checked and stored as
    // "ETHUSD".
    const QString symbol = body->value("symbol").toString().trimmed().toUpper();
    const QString base = body->value("base").toString().trimmed().toUpper();
    const QString quote = body->value("quote").toString().trimmed().toUpper();
    static const QRegularExpression symbolShape(QStringLiteral("^[A-Z0-9._-]{1,40}$"));
    if (!symbolShape.match(symbol).hasMatch() || base.isEmpty() || quote.isEmpty())
        return refuse(QStringLiteral("symbol, base and quote are required"));
    // The client must send canonical exactly as the server builds it. For source code X and symbol
    // "ab", the server builds X:AB, and "x:ab" is refused.
    const QString canonical = source->fields.value("code").toString() + u':' + symbol;
    if (body->value("canonical").toString() != canonical)
        return refuse(QStringLiteral("canonical must be the source code, \":\" and the symbol"));
    // Duplicates are checked against the market's listings, which is where the canonical names
    // live.
    if (m_model.market().data.instrument(canonical))
        return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("the instrument exists already"));
    const QString assetClass = body->value("asset_class").toString();
    if (!kAssetClasses.contains(assetClass))
        return refuse(QStringLiteral("unknown asset class"));
    // A missing or non-integer value reads as -1 and fails the range check.
    const int decimals = body->value("price_decimals").toInt(-1);
    if (decimals < 0 || decimals > kMaxPriceDecimals)
        return refuse(QStringLiteral("price_decimals must be 0 to 10"));
    const CalendarSpec* calendar = m_model.calendar(idOf(body->value("calendar_id")));
    const GroupSpec* group = m_model.group(idOf(body->value("group_id")));
    if (!calendar || !group)
        return refuse(QStringLiteral("unknown calendar or group"));
    if (!body->value("history_from_ms").isDouble())
        return refuse(QStringLiteral("history_from_ms is required"));
    const auto zone = zoneOf(body->value("display_tz"));
    if (!zone)
        return refuse(QStringLiteral("unknown time zone"));

    // A new listing always starts active with no order book; changeInstrument can set the book and
    // status afterwards.
    InstrumentSpec listing;
    listing.canonical = canonical;
    listing.symbol = symbol;
    listing.source = source->fields.value("code").toString();
    listing.base = base;
    listing.quote = quote;
    listing.status = QStringLiteral("active");
    listing.priceDecimals = decimals;
    listing.seed = kFirstAddedSeed + quint64(m_model.instruments().size());
    listing.displayTz = *zone;
    listing.book = false;
    listing.bookStored = false;
    // The market may still refuse the listing. That check comes before the admin record is pushed,
    // so the market's list and the model's list stay in step.
    if (!m_model.market().data.addInstrument(listing))
        return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("no room for another instrument"));
    InstrumentAdmin admin;
    // Drawn from the model's single counter, so the id never collides with a source, calendar,
    // group or gap id.
    admin.id = m_model.nextId();
    admin.canonical = canonical;
    admin.assetClass = assetClass;
    admin.calendarId = calendar->id;
    admin.groupId = group->id;
    admin.indicatorsEnabled = body->value("indicators_enabled").toBool(true);
    // A missing entitlement_grp stores empty text, replacing the struct's default.
    admin.entitlementGroup = body->value("entitlement_grp").toString().trimmed();
    admin.historyFromMs = static_cast<qint64>(body->value("history_from_ms").toDouble());
    m_model.instruments().push_back(admin);
    // The JSON is built after push_back so it reads the stored listing, and the same object
    // becomes the audit payload.
    const QJsonObject answer = m_model.instrumentJson(admin, nowMs());
    m_audit(user, request, QStringLiteral("instrument.create"), QStringLiteral("instrument:") + canonical, answer);
    return DevReply::json(answer, 201);
}

DevReply AdminMarketRoutes::changeInstrument(const DevRequest& request, const DevUser& user)
{
    // The id is resolved in the model first, then its canonical name finds the market listing. If
    // either lookup fails, the route answers 404.
    InstrumentAdmin* admin = m_model.instrument(request.params.value(QStringLiteral("id")).toLongLong());
    InstrumentSpec* listing = admin ? m_model.market().data.changeableInstrument(admin->canonical) : nullptr;
    if (!listing)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("instrument not found"));
    const std::optional<QJsonObject> body = bodyOf(request);
    if (!body)
        return refuse(QStringLiteral("the body must be an object"));
    // Each field is applied as soon as it validates. A bad book or zone therefore returns 400
    // after an earlier status change has already been written.
    if (body->contains("status")) {
        const QString status = body->value("status").toString();
        if (!kStatuses.contains(status))
            return refuse(QStringLiteral("status must be active or paused"));
        if (listing->status == u"retired")
            return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("the instrument is retired"));
        // pausedAtMs is stamped only when the listing enters paused, so pausing twice keeps the
        // first time. Resuming leaves the stamp in place, and lastMinuteOf only reads it while
        // paused.
        if (status == u"paused" && listing->status != u"paused")
            admin->pausedAtMs = nowMs();
        listing->status = status;
    }
    if (body->contains("book")) {
        const QJsonValue book = body->value("book");
        // An explicit null removes the book from both the admin record and the listing.
        if (book.isNull()) {
            admin->book = QJsonValue::Null;
            listing->book = false;
        } else if (book.isObject() && positive(book.toObject().value("step")) &&
                   positive(book.toObject().value("range_pct"))) {
            // Only step and range_pct are copied, so any other keys in the sent book are dropped.
            admin->book =
                QJsonObject{{"step", book.toObject().value("step")}, {"range_pct", book.toObject().value("range_pct")}};
            listing->book = true;
        } else {
            return refuse(QStringLiteral("book must be null or have a positive step and range_pct"));
        }
    }
    if (body->contains("display_tz")) {
        const auto zone = zoneOf(body->value("display_tz"));
        if (!zone)
            return refuse(QStringLiteral("unknown time zone"));
        listing->displayTz = *zone;
    }
    const QJsonObject answer = m_model.instrumentJson(*admin, nowMs());
    // The audit entry records the body as sent, not the resulting state that the reply carries.
    m_audit(user, request, QStringLiteral("instrument.update"), QStringLiteral("instrument:") + admin->canonical,
            *body);
    return DevReply::json(answer);
}

DevReply AdminMarketRoutes::backfill(const DevRequest& request, const DevUser& user)
{
    InstrumentAdmin* admin = m_model.instrument(request.params.value(QStringLiteral("id")).toLongLong());
    if (!admin)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("instrument not found"));
    const std::optional<QJsonObject> body = bodyOf(request);
    // A missing body, a non-object body and a non-numeric from_ms all get the same 400.
    if (!body || !body->value("from_ms").isDouble())
        return refuse(QStringLiteral("from_ms is required"));
    // The stored history start is replaced even if the new value is later than the old one;
    // nothing compares the two.
    admin->historyFromMs = static_cast<qint64>(body->value("from_ms").toDouble());
    m_audit(user, request, QStringLiteral("instrument.backfill"), QStringLiteral("instrument:") + admin->canonical,
            QJsonObject{{"from_ms", body->value("from_ms")}});
    return DevReply::json(QJsonObject{{"started", true}}, 202);
}

} // namespace talvo::devservice
