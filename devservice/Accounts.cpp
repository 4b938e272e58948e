/*
 * Keeps the development service's users and sessions in memory, starting with five seeded users,
 * and serves /me, token renewal, sign-out and a development sign-in route. Sessions are never
 * removed, only marked as revoked; each lookup filters out revoked and expired ones. Plan codes
 * live in a separate map keyed by user id, next to the plan name on the user. `m_userAdded` and
 * `m_sessionIssued` are called when they are set, and every overlay in `m_meOverlays` may change
 * the /me answer. `authenticate` is the single gate that the route handlers and `requireSignIn`
 * use.
 */
#include "devservice/Accounts.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

namespace talvo::devservice {

namespace {

// Wall-clock milliseconds since the epoch, the unit of every session time here.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Thirty-two bytes from the system generator, encoded as URL-safe Base64 without padding, which
// gives 43 characters.
QString newToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The full feature set; the Max user and user 5 add `forward_analysis` on top of it.
QJsonObject allFeatures()
{
    return QJsonObject{
        {"web", QJsonArray{"chart"}},
        {"indicators", QJsonArray{"basic", "fractal"}},
        {"telegram", QJsonArray{"core", "fractal"}},
        {"export", QJsonArray{"candles", "indicators", "orderbook"}},
        {"orderbook", QJsonArray{"heatmap"}},
        {"api", QJsonArray{"market"}},
        {"ai", QJsonArray{"skill"}},
        {"history", QJsonArray{"replay"}},
        {"forward", QJsonArray{"lines"}},
    };
}

} // namespace

// A null peer address gives an empty IP, which `sessionRow` shows as JSON null.
SessionOrigin originOf(const QHttpServerRequest& request, const QString& client)
{
    const QHostAddress peer = request.remoteAddress();
    return SessionOrigin{QString::fromLatin1(request.value("User-Agent")), client,
                         peer.isNull() ? QString() : peer.toString()};
}

Accounts::Accounts()
{
    m_users.push_back({1, QStringLiteral("trader@talvo.dev"), QStringLiteral("user"), QStringLiteral("Pro"),
                       QStringLiteral("en"), true, allFeatures(), 3650, 365});
    QJsonObject maxFeatures = allFeatures();
    maxFeatures.insert("forward_analysis", QJsonArray{"analysis"});
    m_users.push_back({2, QStringLiteral("admin@talvo.dev"), QStringLiteral("admin"), QStringLiteral("Max"),
                       QStringLiteral("en"), false, maxFeatures, 3650, std::nullopt});
    m_users.push_back({3, QStringLiteral("kereskedo@talvo.dev"), QStringLiteral("user"), QStringLiteral("Core"),
                       QStringLiteral("hu"), false,
                       QJsonObject{{"web", QJsonArray{"chart"}},
                                   {"indicators", QJsonArray{"basic"}},
                                   {"telegram", QJsonArray{"core"}}},
                       365});
    m_users.push_back({4, QStringLiteral("free@talvo.dev"), QStringLiteral("user"), std::nullopt, QStringLiteral("en"),
                       false, QJsonObject{}, 30});
    // A user (not an administrator) whose plan has forward analysis: the evaluation tab is theirs.
    QJsonObject analysisFeatures = allFeatures();
    analysisFeatures.insert("forward_analysis", QJsonArray{"analysis"});
    m_users.push_back({5, QStringLiteral("elemzo@talvo.dev"), QStringLiteral("user"), QStringLiteral("Vevez"),
                       QStringLiteral("hu"), false, analysisFeatures, 730, std::nullopt});
    // Each plan code is the plan name in upper case, for example "Pro" becomes "PRO"; user 4 has
    // no plan and so gets no code.
    for (const DevUser& user : m_users) {
        if (user.plan)
            m_planCodes.insert(user.id, user.plan->toUpper());
    }
}

// Trims the argument and compares without regard to case; the first matching user is returned, or
// null if none matches.
const DevUser* Accounts::userByEmail(const QString& email) const
{
    for (const DevUser& user : m_users) {
        if (user.email.compare(email.trimmed(), Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

const DevUser* Accounts::userById(int id) const
{
    for (const DevUser& user : m_users) {
        if (user.id == id)
            return &user;
    }
    return nullptr;
}

// The new id is one more than the largest one present and at least 1; for example, ids 1 to 5 give
// 6. All fields other than id and the trimmed e-mail keep their defaults.
const DevUser& Accounts::addUser(const QString& email)
{
    int id = 1;
    for (const DevUser& user : m_users)
        id = std::max(id, user.id + 1);
    DevUser user;
    user.id = id;
    user.email = email.trimmed();
    m_users.push_back(user);
    if (m_userAdded)
        m_userAdded(m_users.back());
    return m_users.back();
}

// An id that does not exist changes nothing.
void Accounts::setEmail(int userId, const QString& email)
{
    for (DevUser& user : m_users) {
        if (user.id == userId)
            user.email = email.trimmed();
    }
}

void Accounts::setLocale(int userId, const QString& locale)
{
    for (DevUser& user : m_users) {
        if (user.id == userId)
            user.locale = locale;
    }
}

void Accounts::setNotify(int userId, const QJsonObject& notify)
{
    for (DevUser& user : m_users) {
        if (user.id == userId) {
            user.notify = notify;
            // `productUpdates` follows the `product_updates` key and is false when the key is
            // missing; `notifyOf` later writes the flag back into the object.
            user.productUpdates = notify.value("product_updates").toBool();
        }
    }
}

void Accounts::removeUser(int userId)
{
    // The user's sessions are revoked before the user is erased, so any token left in `m_sessions`
    // fails authentication.
    revokeSessions(userId);
    std::erase_if(m_users, [userId](const DevUser& user) { return user.id == userId; });
}

// A session is live when it is not revoked and its expiry lies strictly after now.
std::vector<const DevSession*> Accounts::sessionsOf(int userId) const
{
    const qint64 now = nowMs();
    std::vector<const DevSession*> sessions;
    for (const DevSession& session : m_sessions) {
        if (session.userId == userId && !session.revoked && session.expiresAtMs > now)
            sessions.push_back(&session);
    }
    return sessions;
}

// Revokes only the first matching live entry; an unknown sid, another user's sid or one already
// revoked returns false.
bool Accounts::revokeSession(int userId, const QString& sid)
{
    for (DevSession& session : m_sessions) {
        if (session.userId == userId && session.sid == sid && !session.revoked) {
            session.revoked = true;
            return true;
        }
    }
    return false;
}

// The name, features and view days are set together, while the code is set on its own; a missing
// code removes the map entry, so /me then sends `plan_code` as null. An id that does not exist is
// ignored.
void Accounts::setPlan(int userId, std::optional<QString> name, std::optional<QString> code,
                       const QJsonObject& features, int viewDays)
{
    for (DevUser& user : m_users) {
        if (user.id != userId)
            continue;
        user.plan = std::move(name);
        user.features = features;
        user.viewDays = viewDays;
        if (code)
            m_planCodes.insert(userId, *code);
        else
            m_planCodes.remove(userId);
        return;
    }
}

std::optional<QString> Accounts::planCodeOf(int userId) const
{
    const auto found = m_planCodes.constFind(userId);
    return found == m_planCodes.cend() ? std::nullopt : std::optional<QString>(*found);
}

// The export lists only live sessions, and only their sid, client and times; tokens are never
// included.
QJsonObject Accounts::exportJson(const DevUser& user) const
{
    QJsonArray sessions;
    for (const DevSession* session : sessionsOf(user.id)) {
        sessions.append(QJsonObject{{"sid", session->sid},
                                    {"client", session->origin.client},
                                    {"created_at", static_cast<double>(session->createdAtMs)},
                                    {"last_seen_at", static_cast<double>(session->lastSeenAtMs)}});
    }
    return QJsonObject{
        {"exported_at", static_cast<double>(nowMs())},
        {"user", QJsonObject{{"id", user.id},
                             {"email", user.email},
                             {"role", user.role},
                             {"plan", user.plan ? QJsonValue(*user.plan) : QJsonValue::Null},
                             {"locale", user.locale},
                             {"notify", notifyOf(user)}}},
        {"sessions", sessions},
    };
}

void Accounts::revokeSessions(int userId)
{
    for (DevSession& session : m_sessions) {
        if (session.userId == userId)
            session.revoked = true;
    }
}

// A lifetime of 0 makes the expiry equal to now, and `authenticate` treats expiry ≤ now as
// expired, so such a session fails at once. The sid is cut from a second, separate token, so it is
// not derived from the session token.
DevSession& Accounts::issue(int userId, qint64 lifetimeS, SessionOrigin origin)
{
    const qint64 now = nowMs();
    DevSession session;
    session.token = newToken();
    session.userId = userId;
    session.issuedAtMs = now;
    session.expiresAtMs = now + lifetimeS * 1000;
    session.sid = newToken().left(kSidChars);
    session.createdAtMs = now;
    session.lastSeenAtMs = now;
    session.origin = std::move(origin);
    m_sessions.push_back(std::move(session));
    if (m_sessionIssued)
        m_sessionIssued(m_sessions.back());
    return m_sessions.back();
}

// Counts sessions that are not revoked and whose expiry lies strictly after `atMs`.
int Accounts::liveSessionCount(qint64 atMs) const
{
    return static_cast<int>(std::count_if(m_sessions.cbegin(), m_sessions.cend(), [atMs](const DevSession& session) {
        return !session.revoked && session.expiresAtMs > atMs;
    }));
}

// Needs the exact prefix "Bearer " (case-sensitive) and trims the rest. It returns the matching
// session even if it is revoked or expired, so callers must check that themselves.
DevSession* Accounts::sessionOf(const QHttpServerRequest& request)
{
    const QByteArray authorization = request.value("Authorization");
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    const QString token = QString::fromLatin1(authorization.mid(7).trimmed());
    for (DevSession& session : m_sessions) {
        if (session.token == token)
            return &session;
    }
    return nullptr;
}

// The checks run in a fixed order: no session or a revoked one gives "unauthenticated", an expired
// one "session_expired", a user refused by `maySignIn` "unauthenticated", and a missing user
// "unknown user". Only success updates `lastSeenAtMs`.
std::optional<Accounts::Caller> Accounts::authenticate(const QHttpServerRequest& request, DevReply& refusal)
{
    DevSession* session = sessionOf(request);
    if (!session || session->revoked) {
        refusal = DevReply::error(401, QStringLiteral("unauthenticated"), QStringLiteral("authentication required"));
        return std::nullopt;
    }
    if (session->expiresAtMs <= nowMs()) {
        refusal = DevReply::error(401, QStringLiteral("session_expired"), QStringLiteral("signed out"));
        return std::nullopt;
    }
    if (!maySignIn(session->userId)) {
        refusal =
            DevReply::error(401, QStringLiteral("unauthenticated"), QStringLiteral("this account cannot sign in"));
        return std::nullopt;
    }
    for (const DevUser& user : m_users) {
        if (user.id == session->userId) {
            session->lastSeenAtMs = nowMs();
            return Caller{&user, session};
        }
    }
    refusal = DevReply::error(401, QStringLiteral("unauthenticated"), QStringLiteral("unknown user"));
    return std::nullopt;
}

// The `product_updates` key is always overwritten with the flag, whatever the stored object holds.
QJsonObject Accounts::notifyOf(const DevUser& user)
{
    QJsonObject notify = user.notify;
    notify.insert("product_updates", user.productUpdates);
    return notify;
}

// Times are given in whole seconds, truncated toward zero; for example, 90,500 ms left gives 90.
// The overlays run last, in order, and may change any field.
QJsonObject Accounts::meJson(const DevUser& user, const DevSession& session) const
{
    const qint64 now = nowMs();
    QJsonObject me{
        {"id", user.id},
        {"email", user.email},
        {"role", user.role},
        {"plan", user.plan ? QJsonValue(*user.plan) : QJsonValue::Null},
        {"plan_code", m_planCodes.contains(user.id) ? QJsonValue(m_planCodes.value(user.id)) : QJsonValue::Null},
        {"locale", user.locale},
        {"notify", notifyOf(user)},
        {"entitlements", QJsonObject{{"features", user.features},
                                     {"view_days", user.viewDays},
                                     {"history_days", user.historyDays ? QJsonValue(*user.historyDays)
                                                                       : QJsonValue(QJsonValue::Null)}}},
        {"telegram", QJsonValue::Null},
        {"token_expires_in_s", static_cast<double>((session.expiresAtMs - now) / 1000)},
        {"token_age_s", static_cast<double>((now - session.issuedAtMs) / 1000)},
    };
    for (const MeOverlay& overlay : m_meOverlays)
        overlay(user, me);
    return me;
}

void Accounts::addRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/me"), [this](const DevRequest& request) {
        DevReply refusal;
        const std::optional<Caller> caller = authenticate(request.http, refusal);
        return caller ? DevReply::json(meJson(*caller->user, *caller->session)) : refusal;
    });
    router.add("POST", QStringLiteral("/auth/refresh"), [this](const DevRequest& request) {
        DevReply refusal;
        const std::optional<Caller> caller = authenticate(request.http, refusal);
        // A missing or revoked token is answered with "no session to renew", while an expired one
        // keeps "session_expired". The two cases are told apart by the message text from
        // `authenticate`, so changing that text changes this answer.
        if (!caller)
            return refusal.status == 401 && refusal.body.contains("authentication required")
                       ? DevReply::error(401, QStringLiteral("unauthenticated"), QStringLiteral("no session to renew"))
                       : refusal;
        // The same session under a new token: the old token stops working, the session's id stays.
        DevSession& renewed = *caller->session;
        // The sid, creation time and last-seen time stay as they were; only the token, the issue
        // time, the expiry and the renewal count change.
        const qint64 now = nowMs();
        renewed.token = newToken();
        renewed.issuedAtMs = now;
        renewed.expiresAtMs = now + kTokenLifetimeS * 1000;
        ++renewed.refreshCount;
        return DevReply::json(QJsonObject{{"token", renewed.token},
                                          {"token_expires_in_s", static_cast<double>(kTokenLifetimeS)},
                                          {"token_age_s", 0}});
    });
    // This route does not authenticate: it always answers 204, and a matching token is revoked
    // even if it has expired or is already revoked.
    router.add("POST", QStringLiteral("/auth/logout"), [this](const DevRequest& request) {
        if (DevSession* session = sessionOf(request.http))
            session->revoked = true;
        return DevReply::empty(204);
    });
    router.add("POST", QStringLiteral("/auth/logout-all"), [this](const DevRequest& request) {
        DevReply refusal;
        const std::optional<Caller> caller = authenticate(request.http, refusal);
        if (!caller)
            return refusal;
        // Revokes every session of the user, the current one included.
        for (DevSession& session : m_sessions) {
            if (session.userId == caller->user->id)
                session.revoked = true;
        }
        return DevReply::empty(204);
    });
    // Signs in by e-mail alone; `expires_in_s` defaults to `kTokenLifetimeS`, and a negative value
    // is raised to 0.
    router.add("POST", QStringLiteral("/dev/session"), [this](const DevRequest& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.http.body()).object();
        const DevUser* user = userByEmail(body.value("email").toString());
        if (!user)
            return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("unknown user"));
        const qint64 lifetimeS = body.value("expires_in_s").toInteger(kTokenLifetimeS);
        // 0 hands out a session that has already expired.
        const DevSession& session = issue(user->id, std::max<qint64>(0, lifetimeS), originOf(request.http));
        return DevReply::json(QJsonObject{{"token", session.token}});
    });
}

// Works like `AccountRoutes::signedIn`, but passes the handler only the user and not the session.
DevHandler requireSignIn(Accounts& accounts, std::function<DevReply(const DevRequest&, const DevUser&)> handler)
{
    return [&accounts, handler = std::move(handler)](const DevRequest& request) {
        DevReply refusal;
        const std::optional<Accounts::Caller> caller = accounts.authenticate(request.http, refusal);
        return caller ? handler(request, *caller->user) : refusal;
    };
}

} // namespace talvo::devservice
