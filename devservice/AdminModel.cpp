/*
 * Keeps the administration audit log and settings in memory and derives the admin overview from
 * them. The constructor seeds synthetic history, record appends entries, audit reads them newest
 * first through filters and cursor paging, and overview counts per-day registrations and sign-ins
 * from the log alongside per-plan user counts from Accounts. Cursors are base64url text that
 * cursorFor and entryIdOf convert to and from entry ids.
 */
#include "devservice/AdminModel.h"

#include "devservice/Accounts.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace talvo::devservice {

namespace {

const QString kSignIn = QStringLiteral("auth.sign_in");
const QString kRegister = QStringLiteral("auth.register");
const QByteArray kCursorPrefix = "audit:";

// A small deterministic generator, so every start shows the same history.
struct Lcg {
    quint32 state;
    // Advances the state and returns a value in 0..below-1 taken from the bits above the lowest
    // eight; below must be nonzero.
    quint32 next(quint32 below)
    {
        state = state * 1'664'525u + 1'013'904'223u;
        return (state >> 8) % below;
    }
};

QString dayOf(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date().toString(Qt::ISODate);
}

// An empty filter matches everything; otherwise a case-insensitive substring test.
bool contains(const QString& text, const QString& part)
{
    return part.isEmpty() || text.contains(part, Qt::CaseInsensitive);
}

} // namespace

AdminModel::AdminModel(qint64 nowMs)
{
    seed(nowMs);
}

void AdminModel::seed(qint64 nowMs)
{
    Lcg random{20261120u};
    // today is the start of the current UTC day, e.g. nowMs of two and a half days gives the start
    // of day two.
    const qint64 today = nowMs - nowMs % kDayMs;
    qint64 newUserId = 100;
    for (int back = kOverviewDays - 1; back >= 0; --back) {
        const qint64 dayStart = today - back * kDayMs;
        // The current day is clipped at nowMs so no event lands in the future; at exactly midnight
        // it is empty and skipped, which also keeps random.next from receiving zero.
        const qint64 dayEnd = std::min(dayStart + kDayMs, nowMs);
        if (dayEnd <= dayStart)
            continue;
        std::vector<std::pair<qint64, bool>> events; // at, registration
        // Each day gets 0 to 3 registrations and 3 to 12 sign-ins; the first registrations events
        // are flagged before the sort mixes them by time.
        const quint32 registrations = random.next(4);
        const quint32 signIns = 3 + random.next(10);
        for (quint32 i = 0; i < registrations + signIns; ++i)
            events.emplace_back(dayStart + static_cast<qint64>(random.next(static_cast<quint32>(dayEnd - dayStart))),
                                i < registrations);
        std::sort(events.begin(), events.end());
        for (const auto& [at, registration] : events) {
            const QString ip = QStringLiteral("203.0.113.%1").arg(1 + random.next(250));
            if (registration) {
                const qint64 id = newUserId++;
                record(QStringLiteral("user:%1").arg(id), kRegister, QStringLiteral("user:%1").arg(id), ip,
                       QJsonObject{{"email", QStringLiteral("user%1@example.com").arg(id)}}, at);
            } else {
                // Seeded sign-ins rotate among user:1 to user:4, while seeded registrations get
                // fresh ids from 100 up.
                const QString user = QStringLiteral("user:%1").arg(1 + random.next(4));
                record(user, kSignIn, user, ip, QJsonObject{{"client", random.next(3) == 0 ? "web" : "desktop"}}, at);
            }
        }
    }
    const qint64 seededAt = today - 3 * kDayMs;
    m_settings.insert(QStringLiteral("ingest.fill_deadline_s"), Setting{900, seededAt, QStringLiteral("admin:2")});
    m_settings.insert(QStringLiteral("exports.max_running"), Setting{4, seededAt, QStringLiteral("admin:2")});
    m_settings.insert(QStringLiteral("signup.open"), Setting{true, seededAt, QStringLiteral("system")});
    m_settings.insert(
        QStringLiteral("maintenance.banner"),
        Setting{QJsonObject{{"en", QJsonValue::Null}, {"hu", QJsonValue::Null}}, seededAt, QStringLiteral("system")});
    record(QStringLiteral("admin:2"), QStringLiteral("setting.update"),
           QStringLiteral("setting:ingest.fill_deadline_s"), QStringLiteral("198.51.100.7"),
           QJsonObject{{"key", "ingest.fill_deadline_s"}, {"previous", 600}, {"value", 900}}, seededAt);
    // The seeded setting change is recorded after later days' events, so the log is re-sorted by
    // time and renumbered from 1 to keep ids rising with time; m_nextId then continues after the
    // last one.
    std::stable_sort(m_audit.begin(), m_audit.end(),
                     [](const AuditEntry& a, const AuditEntry& b) { return a.atMs < b.atMs; });
    qint64 id = 1;
    for (AuditEntry& entry : m_audit)
        entry.id = id++;
    m_nextId = id;
}

void AdminModel::record(QString actor, QString action, std::optional<QString> target, std::optional<QString> ip,
                        QJsonObject data, qint64 atMs)
{
    AuditEntry entry;
    entry.id = m_nextId++;
    entry.atMs = atMs;
    entry.actor = std::move(actor);
    entry.action = std::move(action);
    entry.target = std::move(target);
    // An empty ip is stored as absent, so empty and missing addresses read the same.
    entry.ip = ip && !ip->isEmpty() ? std::move(ip) : std::nullopt;
    entry.data = std::move(data);
    m_audit.push_back(std::move(entry));
}

// Walks newest to oldest, skipping the cursor entry and everything newer, then applying text and
// inclusive time filters, with the limit clamped to 1..kMaxAuditLimit. A cursor appears only when
// another match exists after the page fills: with limit 2 and matches 9, 7, 4 the page is 9, 7
// with a cursor for 7, and beforeId 7 then returns 4 and no cursor.
AuditPage AdminModel::audit(const AuditQuery& query) const
{
    AuditPage page;
    const int limit = std::clamp(query.limit, 1, kMaxAuditLimit);
    for (auto it = m_audit.crbegin(); it != m_audit.crend(); ++it) {
        const AuditEntry& entry = *it;
        if (query.beforeId && entry.id >= *query.beforeId)
            continue;
        if (!contains(entry.actor, query.actor) || !contains(entry.action, query.action) ||
            !contains(entry.target.value_or(QString()), query.target))
            continue;
        if ((query.fromMs && entry.atMs < *query.fromMs) || (query.toMs && entry.atMs > *query.toMs))
            continue;
        if (static_cast<int>(page.entries.size()) == limit) {
            page.nextCursor = cursorFor(page.entries.back().id);
            break;
        }
        page.entries.push_back(entry);
    }
    return page;
}

// Replacing a setting overwrites its value, time and author together.
std::optional<QJsonValue> AdminModel::putSetting(const QString& key, const QJsonValue& value, const QString& by,
                                                 qint64 atMs)
{
    std::optional<QJsonValue> previous;
    if (m_settings.contains(key))
        previous = m_settings.value(key).value;
    m_settings.insert(key, Setting{value, atMs, by});
    return previous;
}

QJsonObject AdminModel::overview(const Accounts& accounts, qint64 nowMs) const
{
    // QMap keeps the plan counts ordered by plan code in the output.
    QMap<QString, int> perPlan;
    int withoutPlan = 0;
    for (const DevUser& user : accounts.users()) {
        if (const std::optional<QString> code = accounts.planCodeOf(user.id))
            ++perPlan[*code];
        else
            ++withoutPlan;
    }
    QJsonArray plans;
    for (auto it = perPlan.cbegin(); it != perPlan.cend(); ++it)
        plans.append(QJsonObject{{"plan", it.key()}, {"users", it.value()}});

    const qint64 today = nowMs - nowMs % kDayMs;
    // The window covers kOverviewDays whole UTC days ending today; entries after nowMs are
    // ignored.
    const qint64 firstDay = today - (kOverviewDays - 1) * kDayMs;
    QHash<QString, std::pair<int, int>> counts; // day -> registrations, sign-ins
    for (const AuditEntry& entry : m_audit) {
        if (entry.atMs < firstDay || entry.atMs > nowMs)
            continue;
        if (entry.action == kRegister)
            ++counts[dayOf(entry.atMs)].first;
        else if (entry.action == kSignIn)
            ++counts[dayOf(entry.atMs)].second;
    }
    QJsonArray daily;
    for (int i = 0; i < kOverviewDays; ++i) {
        const QString day = dayOf(firstDay + i * kDayMs);
        // A day with no entries reads as a default pair, giving zero registrations and sign-ins.
        const auto [registrations, signIns] = counts.value(day);
        daily.append(QJsonObject{{"day", day}, {"registrations", registrations}, {"sign_ins", signIns}});
    }
    return QJsonObject{{"active_sessions", accounts.liveSessionCount(nowMs)},
                       {"users_per_plan", plans},
                       {"users_without_plan", withoutPlan},
                       {"daily", daily}};
}

QString AdminModel::cursorFor(qint64 entryId)
{
    const QByteArray plain = kCursorPrefix + QByteArray::number(entryId);
    return QString::fromLatin1(plain.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Reverses cursorFor: fails on bad base64url, a missing prefix, a non-numeric remainder or an id
// not above zero.
std::optional<qint64> AdminModel::entryIdOf(const QString& cursor)
{
    const auto decoded = QByteArray::fromBase64Encoding(cursor.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                               QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !decoded.decoded.startsWith(kCursorPrefix))
        return std::nullopt;
    bool ok = false;
    const qint64 id = decoded.decoded.mid(kCursorPrefix.size()).toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

bool AdminModel::isSettingKey(const QString& key)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return pattern.match(key).hasMatch();
}

// Ids and times are written as doubles, the numeric type JSON values hold.
QJsonObject AdminModel::entryJson(const AuditEntry& entry)
{
    return QJsonObject{{"id", static_cast<double>(entry.id)},
                       {"at", static_cast<double>(entry.atMs)},
                       {"actor", entry.actor},
                       {"action", entry.action},
                       {"target", entry.target ? QJsonValue(*entry.target) : QJsonValue::Null},
                       {"ip", entry.ip ? QJsonValue(*entry.ip) : QJsonValue::Null},
                       {"data", entry.data}};
}

} // namespace talvo::devservice
