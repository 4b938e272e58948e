/*
 * Serves the developer endpoints and meters keyed market requests. Every web route goes through
 * withApiAccess, which first requires a session and then the plan's api feature. keyed() instead
 * authenticates an API key, rechecks the owner's plan, runs the answer and records it in the usage
 * ledger through count(). The key store and the ledger are owned here, so listing, revocation,
 * usage queries and metering all share the same state.
 */
#include "devservice/DeveloperRoutes.h"

#include "devservice/MarketAccess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace talvo::devservice {

namespace {

// A 429 is flagged to the ledger on its own; it is not 2xx, so it costs nothing.
constexpr int kStatusTooManyRequests = 429;
const QString kMarketScope = QStringLiteral("read:market");

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The plan's credits: administrators have no limit.
UsageLedger::Limits limitsOf(const DevUser& user)
{
    if (user.role == u"admin")
        return {};
    // Every non-admin role gets the same pair of limits.
    return UsageLedger::Limits{1000.0, 20000.0};
}

// A missing, empty or non-numeric parameter gives nullopt, so the caller's default applies; "0"
// counts as a real value.
std::optional<qint64> queryTime(const DevRequest& request, const QString& name)
{
    bool ok = false;
    const qint64 value = QUrlQuery(request.http.url()).queryItemValue(name).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

DeveloperRoutes::DeveloperRoutes(Accounts& accounts, SignIn& signIn)
    : m_accounts(accounts)
    , m_signIn(signIn)
{
}

DevHandler DeveloperRoutes::withApiAccess(Handler handler)
{
    // The handler is moved into the lambda, so each returned DevHandler owns its own copy. The
    // plan check runs only once requireSignIn has resolved a user.
    return requireSignIn(m_accounts, [handler = std::move(handler)](const DevRequest& request, const DevUser& user) {
        if (!MarketAccess(user).grants(QStringLiteral("api")))
            return DevReply::error(403, QStringLiteral("forbidden"),
                                   QStringLiteral("the subscription has no API access"),
                                   QJsonObject{{"feature", "api"}});
        return handler(request, user);
    });
}

void DeveloperRoutes::addRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/api-keys"), withApiAccess([this](const DevRequest&, const DevUser& user) {
                   QJsonArray list;
                   for (const DevApiKey* key : m_keys.keysOf(user.id))
                       list.append(key->toJson());
                   return DevReply::json(list);
               }));
    router.add(
        "POST", QStringLiteral("/api-keys"),
        withApiAccess([this](const DevRequest& request, const DevUser& user) { return createKey(request, user); }));
    router.add("DELETE", QStringLiteral("/api-keys/:id"),
               withApiAccess([this](const DevRequest& request, const DevUser& user) {
                   // revoke is scoped to the caller's id, so any false result, including a key of
                   // another user, answers 404.
                   if (!m_keys.revoke(user.id, request.params.value(QStringLiteral("id")), nowMs()))
                       return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such active key"));
                   return DevReply::empty(204);
               }));
    router.add("GET", QStringLiteral("/usage"),
               withApiAccess([this](const DevRequest& request, const DevUser& user) { return usage(request, user); }));
}

DevReply DeveloperRoutes::createKey(const DevRequest& request, const DevUser& user)
{
    // A body that is not a JSON object parses to an empty object, so every field reads as missing
    // and the name check fails first.
    const QJsonObject body = QJsonDocument::fromJson(request.http.body()).object();
    const QString name = body.value("name").toString().trimmed();
    if (name.isEmpty() || name.size() > kMaxNameChars)
        return DevReply::error(422, QStringLiteral("validation"), QStringLiteral("the name must be 1-64 characters"));
    const QJsonArray scopes = body.value("scopes").toArray();
    // Must be exactly the one-element array; an empty, longer or different list fails.
    if (scopes != QJsonArray{kMarketScope})
        return DevReply::error(422, QStringLiteral("validation"), QStringLiteral("scopes must be [\"read:market\"]"));
    std::optional<int> expiresInDays;
    // An absent or null expiry leaves expiresInDays empty. A value that is not a whole number
    // reads as 0 and fails the range check.
    if (body.contains("expires_in_days") && !body.value("expires_in_days").isNull()) {
        const int days = body.value("expires_in_days").toInt(0);
        if (days < 1 || days > kMaxExpiryDays)
            return DevReply::error(422, QStringLiteral("validation"),
                                   QStringLiteral("expires_in_days must be 1 … 365"));
        expiresInDays = days;
    }
    DevReply refusal;
    // Checked only after all validation has passed. On refusal, acceptCode has filled refusal,
    // which is returned as is.
    if (!m_signIn.acceptCode(user.id, body.value("totp").toString().trimmed(), refusal))
        return refusal;
    const ApiKeys::Issued issued = m_keys.create(user.id, name, {kMarketScope}, expiresInDays, nowMs());
    // The one time the secret leaves the service; only its hash is kept.
    QJsonObject answer = issued.key->toJson();
    answer.insert("key", issued.secret);
    return DevReply::json(answer, 201);
}

DevReply DeveloperRoutes::usage(const DevRequest& request, const DevUser& user) const
{
    const qint64 now = nowMs();
    const qint64 to = queryTime(request, QStringLiteral("to")).value_or(now);
    // With no parameters the window is the last hour. ?to=T alone gives [T − 3600000, T].
    const qint64 from = queryTime(request, QStringLiteral("from")).value_or(to - 3'600'000);
    const QUrlQuery query(request.http.url());
    UsageLedger::Scope scope;
    // scope=api wins over key_id. With neither, the default-constructed Scope is passed.
    if (query.queryItemValue(QStringLiteral("scope")) == u"api") {
        scope.kind = UsageLedger::Scope::Kind::AllKeys;
    } else if (query.hasQueryItem(QStringLiteral("key_id"))) {
        scope = {UsageLedger::Scope::Kind::Key, query.queryItemValue(QStringLiteral("key_id"))};
        if (!m_keys.find(user.id, scope.keyId))
            return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such key"));
    }
    return DevReply::json(m_usage.answer(user.id, scope, from, to, now, limitsOf(user)));
}

DevReply DeveloperRoutes::keyed(const DevRequest& request, const std::function<DevReply(const DevUser&)>& answer)
{
    DevReply refusal;
    // On failure, authenticate fills refusal, which is returned unchanged and not metered.
    const DevApiKey* key = m_keys.authenticate(request.http, nowMs(), refusal);
    if (!key)
        return refusal;
    const DevUser* user = m_accounts.userById(key->userId);
    // A key whose owner is gone or has lost API access answers 401, the same as a bad key, rather
    // than 403.
    if (!user || !MarketAccess(*user).grants(QStringLiteral("api")))
        return DevReply::error(401, QStringLiteral("unauthenticated"), QStringLiteral("invalid API key"));
    DevReply reply = answer(*user);
    // Metered after the answer is built, so every authenticated reply, failures included, is
    // recorded against the key's id.
    count(user->id, key->id, reply);
    return reply;
}

void DeveloperRoutes::countWeb(const DevUser& user, const DevReply& reply)
{
    count(user.id, UsageLedger::webSource(), reply);
}

void DeveloperRoutes::count(int userId, const QString& source, const DevReply& reply)
{
    // Only 2xx replies are priced, by creditsOf on the reply body; any other status is recorded
    // with cost 0.
    const bool ok = reply.status >= 200 && reply.status < 300;
    const double cost = ok ? creditsOf(reply.body) : 0;
    m_usage.record(userId, source, nowMs(), cost, reply.status == kStatusTooManyRequests);
}

} // namespace talvo::devservice
