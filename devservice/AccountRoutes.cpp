/*
 * Registers a signed-in user's account paths on a DevRouter. Every handler goes through
 * `signedIn`, which asks Accounts to authenticate the request and passes the resulting caller on,
 * or returns Accounts' refusal. Deleting the account, changing the e-mail address and renewing
 * recovery codes first ask SignIn to accept the `totp` code from the body. The handlers capture
 * `this`, and the object keeps references to Accounts and SignIn, so all three must outlive the
 * router's use of the routes.
 */
#include "devservice/AccountRoutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace talvo::devservice {

namespace {

// A renewal stays possible this long after the token expired.
constexpr qint64 kRenewGraceMs = 3600 * 1000;

// A body that is not valid JSON, or that is not an object, gives an empty object, so later lookups
// see the keys as missing.
QJsonObject bodyOf(const DevRequest& request)
{
    return QJsonDocument::fromJson(request.http.body()).object();
}

// A missing code becomes an empty string; deciding on it is left to `acceptCode`.
QString codeOf(const DevRequest& request)
{
    return bodyOf(request).value("totp").toString().trimmed();
}

// An empty user agent or IP is sent as JSON null, while the client is always a string.
// `renew_until` is the expiry plus one hour; for example, an expiry of 1,000,000 ms gives
// 4,600,000.
QJsonObject sessionRow(const DevSession& session, bool current)
{
    const auto orNull = [](const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); };
    return QJsonObject{
        {"sid", session.sid},
        {"current", current},
        {"user_agent", orNull(session.origin.userAgent)},
        {"client", session.origin.client},
        {"ip", orNull(session.origin.ip)},
        {"created_at", static_cast<double>(session.createdAtMs)},
        {"last_seen_at", static_cast<double>(session.lastSeenAtMs)},
        {"refresh_count", session.refreshCount},
        {"token_expires_at", static_cast<double>(session.expiresAtMs)},
        {"token_issued_at", static_cast<double>(session.issuedAtMs)},
        {"renew_until", static_cast<double>(session.expiresAtMs + kRenewGraceMs)},
    };
}

} // namespace

AccountRoutes::AccountRoutes(Accounts& accounts, SignIn& signIn)
    : m_accounts(accounts)
    , m_signIn(signIn)
{
}

// Wraps a handler so that it runs only with an authenticated caller; on failure the reply is the
// refusal filled in by `authenticate`.
DevHandler AccountRoutes::signedIn(Handler handler)
{
    return [this, handler = std::move(handler)](const DevRequest& request) {
        DevReply refusal;
        const std::optional<Accounts::Caller> caller = m_accounts.authenticate(request.http, refusal);
        return caller ? handler(request, *caller) : refusal;
    };
}

void AccountRoutes::addRoutes(DevRouter& router)
{
    addProfileRoutes(router);
    addSessionRoutes(router);
}

void AccountRoutes::addProfileRoutes(DevRouter& router)
{
    router.add(
        "PATCH", QStringLiteral("/me"), signedIn([this](const DevRequest& request, const Accounts::Caller& me) {
            // Both keys are optional, and a body with neither key still answers 204.
            const QJsonObject body = bodyOf(request);
            if (body.contains("locale")) {
                const QString locale = body.value("locale").toString();
                // Only "en" and "hu" are accepted; any other value, including a missing string, is
                // refused with 422.
                if (locale != u"en" && locale != u"hu")
                    return DevReply::error(422, QStringLiteral("invalid_request"), QStringLiteral("locale: en or hu"));
                m_accounts.setLocale(me.user->id, locale);
            }
            if (body.contains("notify")) {
                if (!body.value("notify").isObject())
                    return DevReply::error(422, QStringLiteral("invalid_request"), QStringLiteral("notify: an object"));
                // The stored `notify` object is replaced as a whole, not merged with the previous
                // one.
                m_accounts.setNotify(me.user->id, body.value("notify").toObject());
            }
            return DevReply::empty(204);
        }));
    router.add("GET", QStringLiteral("/me/export"), signedIn([this](const DevRequest&, const Accounts::Caller& me) {
                   return DevReply::json(m_accounts.exportJson(*me.user));
               }));
    router.add("DELETE", QStringLiteral("/me"), signedIn([this](const DevRequest& request, const Accounts::Caller& me) {
                   // The account is removed only after SignIn accepts the code; otherwise SignIn's
                   // refusal is returned unchanged.
                   DevReply refusal;
                   if (!m_signIn.acceptCode(me.user->id, codeOf(request), refusal))
                       return refusal;
                   m_accounts.removeUser(me.user->id);
                   return DevReply::empty(204);
               }));
    router.add("POST", QStringLiteral("/me/email"),
               signedIn([this](const DevRequest& request, const Accounts::Caller& me) {
                   // The checks run in order: address format, then whether another user has the
                   // address (the caller's own address passes), then the code. So a code is
                   // checked only for a usable address.
                   const QString newEmail = bodyOf(request).value("new_email").toString().trimmed();
                   if (!isEmailAddress(newEmail))
                       return DevReply::error(422, QStringLiteral("invalid_request"),
                                              QStringLiteral("invalid e-mail address"));
                   if (const DevUser* other = m_accounts.userByEmail(newEmail); other && other->id != me.user->id)
                       return DevReply::error(409, QStringLiteral("conflict"),
                                              QStringLiteral("this address is already in use"));
                   DevReply refusal;
                   if (!m_signIn.acceptCode(me.user->id, codeOf(request), refusal))
                       return refusal;
                   // The stored address is not changed here; the new address goes only to
                   // `mailEmailChange`.
                   m_signIn.mailEmailChange(request, me.user->id, newEmail, me.session->origin.client);
                   return DevReply::empty(204);
               }));
    router.add("POST", QStringLiteral("/me/recovery-codes"),
               signedIn([this](const DevRequest& request, const Accounts::Caller& me) {
                   DevReply refusal;
                   if (!m_signIn.acceptCode(me.user->id, codeOf(request), refusal))
                       return refusal;
                   return DevReply::json(QJsonObject{
                       {"recovery_codes", QJsonArray::fromStringList(m_signIn.renewRecoveryCodes(me.user->id))}});
               }));
}

void AccountRoutes::addSessionRoutes(DevRouter& router)
{
    // Lists only the caller's live sessions, and marks as current the one whose sid matches the
    // session that made the request.
    router.add("GET", QStringLiteral("/me/sessions"), signedIn([this](const DevRequest&, const Accounts::Caller& me) {
                   QJsonArray rows;
                   for (const DevSession* session : m_accounts.sessionsOf(me.user->id))
                       rows.append(sessionRow(*session, session->sid == me.session->sid));
                   return DevReply::json(rows);
               }));
    router.add("DELETE", QStringLiteral("/me/sessions/:sid"),
               signedIn([this](const DevRequest& request, const Accounts::Caller& me) {
                   // Only the caller's own session can be revoked, and this includes the current
                   // one; an unknown sid, another user's sid or one already revoked gives 404.
                   if (!m_accounts.revokeSession(me.user->id, request.params.value(QStringLiteral("sid"))))
                       return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("unknown session"));
                   return DevReply::empty(204);
               }));
}

} // namespace talvo::devservice
