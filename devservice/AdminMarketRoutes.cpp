/*
 * Serves the market administration HTTP routes over an in-memory AdminMarketModel. Each route is
 * registered through add, which wraps the handler in requireAdmin. Each handler validates the path
 * parameters and JSON body, edits the model's sources, calendars, rules or groups in place, writes
 * an audit entry through the AuditRecorder and answers with the stored JSON. Create and update
 * share one handler per kind: an :id parameter picks update, and the method picks the audit action
 * and 201 or 200. The constructor hooks the shared MarketState's calendars callback to this model
 * and the destructor unhooks it.
 */
#include "devservice/AdminMarketRoutes.h"

#include "devservice/MarketWindows.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUrlQuery>

#include <functional>

namespace talvo::devservice {

namespace {

// Upper bound for epoch-millisecond query values; msQuery marks anything above it, or below zero,
// as invalid.
constexpr qint64 kMaxTimeMs = 9'000'000'000'000'000;
// The only accepted values of a source's kind, compared exactly with no trimming or case folding,
// so a kind with surrounding spaces or different case is rejected.
const QStringList kSourceKinds{QStringLiteral("crypto_exchange"), QStringLiteral("fx_provider"),
                               QStringLiteral("commodity_provider"), QStringLiteral("file")};

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

DevReply badRequest(const QString& message)
{
    return DevReply::error(400, QStringLiteral("bad_request"), message);
}

DevReply notFound(const QString& what)
{
    return DevReply::error(404, QStringLiteral("not_found"), what + QStringLiteral(" not found"));
}

// Yields the body as a JSON object, or nothing when it fails to parse or its top level is an array
// or scalar; callers answer 400 for nothing.
std::optional<QJsonObject> bodyOf(const DevRequest& request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.http.body());
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

// Reads a numeric path parameter; a missing or non-numeric value yields nothing, which the
// handlers turn into 404 rather than 400.
std::optional<qint64> idParam(const DevRequest& request, const QString& name)
{
    bool ok = false;
    const qint64 id = request.params.value(name).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString trimmedText(const QJsonObject& body, const char* name)
{
    return body.value(QLatin1String(name)).toString().trimmed();
}

// Empty names are refused before QTimeZone is asked, so a missing tz is always an unknown time
// zone.
bool knownZone(const QString& zone)
{
    return !zone.isEmpty() && QTimeZone::isTimeZoneIdAvailable(zone.toUtf8());
}

// Absent gives nothing and leaves ok untouched; present but non-numeric gives nothing and clears
// ok; numeric but outside 0..kMaxTimeMs is still returned but clears ok. Because ok is only ever
// and-ed, one flag collects several calls, e.g. from=5&to=-1 leaves ok false although both parse.
std::optional<qint64> msQuery(const QUrlQuery& query, const QString& name, bool& ok)
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    bool parsed = false;
    const qint64 value = query.queryItemValue(name).toLongLong(&parsed);
    ok = ok && parsed && value >= 0 && value <= kMaxTimeMs;
    return parsed ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// The model is seeded with the current time and keeps the shared market state; the calendars hook
// captures this, which is why copying is deleted and the destructor clears the hook.
AdminMarketRoutes::AdminMarketRoutes(Accounts& accounts, std::shared_ptr<MarketState> market, AuditRecorder audit)
    : m_accounts(accounts)
    , m_model(market, nowMs())
    , m_audit(std::move(audit))
{
    // The chart's calendar answers from the calendars kept here.
    market->calendars = [this](const QString& canonical, qint64 fromMs, qint64 toMs) {
        return m_model.closuresOf(canonical, fromMs, toMs);
    };
}

AdminMarketRoutes::~AdminMarketRoutes()
{
    // Clears the hook installed by the constructor so the shared MarketState, which can outlive
    // this object through its shared_ptr, no longer calls into a destroyed model.
    m_model.market().calendars = nullptr;
}

void AdminMarketRoutes::add(DevRouter& router, const QByteArray& method, const QString& path, Handler handler)
{
    // Every route goes through requireAdmin, so handlers run only for a signed-in administrator
    // and receive that user for auditing.
    router.add(method, path, requireAdmin(m_accounts, std::move(handler)));
}

void AdminMarketRoutes::addRoutes(DevRouter& router)
{
    using namespace std::placeholders;
    // List handlers copy each stored fields object and add the id, so the id is never kept inside
    // fields.
    add(router, "GET", QStringLiteral("/admin/sources"), [this](const DevRequest&, const DevUser&) {
        QJsonArray list;
        for (const SourceSpec& source : m_model.sources()) {
            QJsonObject object = source.fields;
            object.insert("id", source.id);
            list.append(object);
        }
        return DevReply::json(list);
    });
    // POST and PATCH share saveSource; whether the router supplied an :id parameter decides create
    // or replace.
    add(router, "POST", QStringLiteral("/admin/sources"), std::bind(&AdminMarketRoutes::saveSource, this, _1, _2));
    add(router, "PATCH", QStringLiteral("/admin/sources/:id"), std::bind(&AdminMarketRoutes::saveSource, this, _1, _2));
    add(router, "GET", QStringLiteral("/admin/calendars"), [this](const DevRequest&, const DevUser&) {
        QJsonArray list;
        for (const CalendarSpec& calendar : m_model.calendars())
            list.append(calendarJson(calendar));
        return DevReply::json(list);
    });
    add(router, "POST", QStringLiteral("/admin/calendars"), std::bind(&AdminMarketRoutes::saveCalendar, this, _1, _2));
    add(router, "PATCH", QStringLiteral("/admin/calendars/:id"),
        std::bind(&AdminMarketRoutes::saveCalendar, this, _1, _2));
    add(router, "POST", QStringLiteral("/admin/calendars/:id/rules"),
        std::bind(&AdminMarketRoutes::saveRule, this, _1, _2));
    add(router, "PATCH", QStringLiteral("/admin/calendars/:id/rules/:rule"),
        std::bind(&AdminMarketRoutes::saveRule, this, _1, _2));
    add(router, "DELETE", QStringLiteral("/admin/calendars/:id/rules/:rule"),
        std::bind(&AdminMarketRoutes::deleteRule, this, _1, _2));
    add(router, "GET", QStringLiteral("/admin/calendars/:id/closures"),
        [this](const DevRequest& request, const DevUser&) { return closures(request); });
    add(router, "GET", QStringLiteral("/admin/groups"), [this](const DevRequest&, const DevUser&) {
        QJsonArray list;
        for (const GroupSpec& group : m_model.groups()) {
            QJsonObject object = group.fields;
            object.insert("id", group.id);
            list.append(object);
        }
        return DevReply::json(list);
    });
    add(router, "POST", QStringLiteral("/admin/groups"), std::bind(&AdminMarketRoutes::saveGroup, this, _1, _2));
    add(router, "PATCH", QStringLiteral("/admin/groups/:id"), std::bind(&AdminMarketRoutes::saveGroup, this, _1, _2));
    // Node and instrument JSON is computed against the current time at each request.
    add(router, "GET", QStringLiteral("/admin/nodes"),
        [this](const DevRequest&, const DevUser&) { return DevReply::json(m_model.nodesJson(nowMs())); });
    add(router, "GET", QStringLiteral("/admin/instruments"), [this](const DevRequest&, const DevUser&) {
        QJsonArray list;
        const qint64 now = nowMs();
        for (const InstrumentAdmin& instrument : m_model.instruments())
            list.append(m_model.instrumentJson(instrument, now));
        return DevReply::json(list);
    });
    add(router, "POST", QStringLiteral("/admin/instruments"),
        std::bind(&AdminMarketRoutes::addInstrument, this, _1, _2));
    add(router, "PATCH", QStringLiteral("/admin/instruments/:id"),
        std::bind(&AdminMarketRoutes::changeInstrument, this, _1, _2));
    add(router, "POST", QStringLiteral("/admin/instruments/:id/backfill"),
        std::bind(&AdminMarketRoutes::backfill, this, _1, _2));
    add(router, "GET", QStringLiteral("/admin/gaps"),
        [this](const DevRequest& request, const DevUser&) { return gaps(request); });
}

// Validates the whole source before touching the model, so a rejected request changes nothing; a
// PATCH must carry every required field, since the stored fields are replaced wholesale rather
// than merged.
DevReply AdminMarketRoutes::saveSource(const DevRequest& request, const DevUser& user)
{
    const std::optional<QJsonObject> body = bodyOf(request);
    if (!body)
        return badRequest(QStringLiteral("the body must be an object"));
    const QString code = trimmedText(*body, "code");
    const QString name = trimmedText(*body, "name");
    const QString adapter = trimmedText(*body, "adapter");
    if (code.isEmpty() || name.isEmpty() || adapter.isEmpty())
        return badRequest(QStringLiteral("code, name and adapter are required"));
    // kind is checked untrimmed, and the raw value is what gets stored below.
    if (!kSourceKinds.contains(body->value("kind").toString()))
        return badRequest(QStringLiteral("unknown source kind"));
    if (!body->value("caps").isObject() || !body->value("limits").isObject())
        return badRequest(QStringLiteral("caps and limits must be objects"));
    const QJsonValue baseUrl = body->value("base_url");
    // base_url is stored trimmed, or null when absent, not a string or blank; enabled defaults to
    // true when absent or not a boolean, while caps and limits are kept exactly as sent.
    const QJsonObject fields{{"code", code},
                             {"name", name},
                             {"kind", body->value("kind")},
                             {"adapter", adapter},
                             {"base_url", baseUrl.isString() && !baseUrl.toString().trimmed().isEmpty()
                                              ? QJsonValue(baseUrl.toString().trimmed())
                                              : QJsonValue(QJsonValue::Null)},
                             {"caps", body->value("caps")},
                             {"limits", body->value("limits")},
                             {"enabled", body->value("enabled").toBool(true)}};
    qint64 id = 0;
    // A found id overwrites fields in place and keeps the id; without one a fresh id comes from
    // the model's nextId, the same call used here for calendars, rules and groups.
    if (request.params.contains(QStringLiteral("id"))) {
        const std::optional<qint64> wanted = idParam(request, QStringLiteral("id"));
        SourceSpec* source = wanted ? m_model.source(*wanted) : nullptr;
        if (!source)
            return notFound(QStringLiteral("source"));
        source->fields = fields;
        id = source->id;
    } else {
        id = m_model.nextId();
        m_model.sources().push_back(SourceSpec{id, fields});
    }
    // The audited data is the stored fields without the id; the target carries the id instead,
    // e.g. source:42.
    m_audit(user, request, request.method == "POST" ? QStringLiteral("source.create") : QStringLiteral("source.update"),
            QStringLiteral("source:%1").arg(id), fields);
    QJsonObject answer = fields;
    answer.insert("id", id);
    return DevReply::json(answer, request.method == "POST" ? 201 : 200);
}

// Only code and a known tz are required; name and note may be empty, and an empty note is stored
// as no note. Validation precedes the append below, so a rejected POST adds no blank calendar.
DevReply AdminMarketRoutes::saveCalendar(const DevRequest& request, const DevUser& user)
{
    const std::optional<QJsonObject> body = bodyOf(request);
    if (!body)
        return badRequest(QStringLiteral("the body must be an object"));
    const QString code = trimmedText(*body, "code");
    const QString tz = trimmedText(*body, "tz");
    if (code.isEmpty())
        return badRequest(QStringLiteral("code is required"));
    if (!knownZone(tz))
        return badRequest(QStringLiteral("unknown time zone"));
    const QString note = trimmedText(*body, "note");
    CalendarSpec* calendar = nullptr;
    if (request.params.contains(QStringLiteral("id"))) {
        const std::optional<qint64> wanted = idParam(request, QStringLiteral("id"));
        calendar = wanted ? m_model.calendar(*wanted) : nullptr;
        if (!calendar)
            return notFound(QStringLiteral("calendar"));
    } else {
        // A new calendar is appended with a fresh id and blank fields, then filled through the
        // same pointer as an update; the pointer is taken after push_back, so that reallocation
        // cannot invalidate it.
        m_model.calendars().push_back(CalendarSpec{m_model.nextId(), {}, {}, {}, std::nullopt, {}});
        calendar = &m_model.calendars().back();
    }
    calendar->code = code;
    calendar->name = trimmedText(*body, "name");
    calendar->tz = tz;
    calendar->note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    // The answer and the audit data are both built from the calendar after the change.
    const QJsonObject answer = calendarJson(*calendar);
    m_audit(user, request,
            request.method == "POST" ? QStringLiteral("calendar.create") : QStringLiteral("calendar.update"),
            QStringLiteral("calendar:%1").arg(calendar->id), answer);
    return DevReply::json(answer, request.method == "POST" ? 201 : 200);
}

// The calendar is looked up before the body is read, so an unknown calendar gives 404 even for a
// malformed body; ruleFromBody validates the rule's fields and supplies the error message.
DevReply AdminMarketRoutes::saveRule(const DevRequest& request, const DevUser& user)
{
    const std::optional<qint64> calendarId = idParam(request, QStringLiteral("id"));
    CalendarSpec* calendar = calendarId ? m_model.calendar(*calendarId) : nullptr;
    if (!calendar)
        return notFound(QStringLiteral("calendar"));
    const std::optional<QJsonObject> body = bodyOf(request);
    if (!body)
        return badRequest(QStringLiteral("the body must be an object"));
    RuleRead read = ruleFromBody(*body);
    if (!read.rule)
        return badRequest(read.error);
    ClosureRuleSpec* rule = nullptr;
    // With a :rule parameter the rule is replaced inside its calendar; a non-numeric rule id
    // matches nothing and yields 404.
    if (request.params.contains(QStringLiteral("rule"))) {
        const std::optional<qint64> ruleId = idParam(request, QStringLiteral("rule"));
        for (ClosureRuleSpec& each : calendar->rules) {
            if (ruleId && each.id == *ruleId)
                rule = &each;
        }
        if (!rule)
            return notFound(QStringLiteral("rule"));
        // The stored id is copied onto the parsed rule before the whole rule is overwritten, so
        // the rule keeps its identity.
        read.rule->id = rule->id;
        *rule = *read.rule;
    } else {
        read.rule->id = m_model.nextId();
        calendar->rules.push_back(*read.rule);
        rule = &calendar->rules.back();
    }
    const QJsonObject answer = ruleJson(*rule);
    // Rule changes are audited against the owning calendar, e.g. calendar:7, with the rule's JSON
    // as data.
    m_audit(user, request,
            request.method == "POST" ? QStringLiteral("calendar.rule.create") : QStringLiteral("calendar.rule.update"),
            QStringLiteral("calendar:%1").arg(calendar->id), answer);
    return DevReply::json(answer, request.method == "POST" ? 201 : 200);
}

DevReply AdminMarketRoutes::deleteRule(const DevRequest& request, const DevUser& user)
{
    const std::optional<qint64> calendarId = idParam(request, QStringLiteral("id"));
    CalendarSpec* calendar = calendarId ? m_model.calendar(*calendarId) : nullptr;
    // An unparsable calendar id, an unknown calendar or an unparsable rule id all answer the same
    // 404 for rule.
    const std::optional<qint64> ruleId = idParam(request, QStringLiteral("rule"));
    if (!calendar || !ruleId)
        return notFound(QStringLiteral("rule"));
    const auto found = std::find_if(calendar->rules.begin(), calendar->rules.end(),
                                    [&](const ClosureRuleSpec& rule) { return rule.id == *ruleId; });
    if (found == calendar->rules.end())
        return notFound(QStringLiteral("rule"));
    // The rule's JSON is captured before erase, since erase invalidates found.
    const QJsonObject removed = ruleJson(*found);
    calendar->rules.erase(found);
    m_audit(user, request, QStringLiteral("calendar.rule.delete"), QStringLiteral("calendar:%1").arg(calendar->id),
            removed);
    // Deletion answers 204 with no body.
    return DevReply::empty(204);
}

// Both from and to are required here, and from equal to to is accepted.
DevReply AdminMarketRoutes::closures(const DevRequest& request)
{
    const std::optional<qint64> calendarId = idParam(request, QStringLiteral("id"));
    const CalendarSpec* calendar = calendarId ? m_model.calendar(*calendarId) : nullptr;
    if (!calendar)
        return notFound(QStringLiteral("calendar"));
    const QUrlQuery query = request.http.query();
    bool ok = true;
    const std::optional<qint64> from = msQuery(query, QStringLiteral("from"), ok);
    const std::optional<qint64> to = msQuery(query, QStringLiteral("to"), ok);
    // Rejects any missing, non-numeric or out-of-range bound and reversed ranges, e.g.
    // from=100&to=50.
    if (!ok || !from || !to || *to < *from)
        return badRequest(QStringLiteral("from and to must be epoch milliseconds, from before to"));
    QJsonArray list;
    // Each closure pair from calendarClosures becomes an object with from_ms and to_ms.
    for (const auto& [closedFrom, closedTo] : calendarClosures(*calendar, *from, *to))
        list.append(QJsonObject{{"from_ms", closedFrom}, {"to_ms", closedTo}});
    return DevReply::json(QJsonObject{{"closures", list}});
}

// range_id may be a non-blank string or a number and is stored as sent, untrimmed; max_instruments
// must be at least 1, and a missing or non-numeric value reads as 0 and is rejected.
DevReply AdminMarketRoutes::saveGroup(const DevRequest& request, const DevUser& user)
{
    const std::optional<QJsonObject> body = bodyOf(request);
    if (!body)
        return badRequest(QStringLiteral("the body must be an object"));
    const QString name = trimmedText(*body, "name");
    const QJsonValue range = body->value("range_id");
    const QString dataDb = trimmedText(*body, "data_db");
    const int maxInstruments = body->value("max_instruments").toInt(0);
    if (name.isEmpty() || dataDb.isEmpty() || (range.isString() && range.toString().trimmed().isEmpty()) ||
        (!range.isString() && !range.isDouble()))
        return badRequest(QStringLiteral("name, range_id and data_db are required"));
    if (maxInstruments < 1)
        return badRequest(QStringLiteral("max_instruments must be at least 1"));
    const QJsonObject fields{{"name", name},
                             {"range_id", range},
                             {"data_db", dataDb},
                             {"max_instruments", maxInstruments},
                             {"enabled", body->value("enabled").toBool(true)}};
    qint64 id = 0;
    if (request.params.contains(QStringLiteral("id"))) {
        const std::optional<qint64> wanted = idParam(request, QStringLiteral("id"));
        GroupSpec* group = wanted ? m_model.group(*wanted) : nullptr;
        if (!group)
            return notFound(QStringLiteral("group"));
        group->fields = fields;
        id = group->id;
    } else {
        id = m_model.nextId();
        m_model.groups().push_back(GroupSpec{id, fields});
    }
    m_audit(user, request, request.method == "POST" ? QStringLiteral("group.create") : QStringLiteral("group.update"),
            QStringLiteral("group:%1").arg(id), fields);
    QJsonObject answer = fields;
    answer.insert("id", id);
    return DevReply::json(answer, request.method == "POST" ? 201 : 200);
}

// instrument and kind are empty when absent and from and to stay unset when absent, so all four
// filters are optional; only a present but invalid bound is rejected.
DevReply AdminMarketRoutes::gaps(const DevRequest& request)
{
    const QUrlQuery query = request.http.query();
    GapQuery gaps;
    gaps.instrument = query.queryItemValue(QStringLiteral("instrument"), QUrl::FullyDecoded);
    gaps.kind = query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
    bool ok = true;
    gaps.fromMs = msQuery(query, QStringLiteral("from"), ok);
    gaps.toMs = msQuery(query, QStringLiteral("to"), ok);
    if (!ok)
        return badRequest(QStringLiteral("from and to must be epoch milliseconds"));
    return DevReply::json(m_model.gapsJson(gaps));
}

} // namespace talvo::devservice
