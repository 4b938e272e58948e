/*
 * Handles sign-in by mailed link: login and register mail a one-time token, verify turns it into a
 * pending token that leads to a TOTP step, and email-change links use the same link store. Links
 * and pending sign-ins live in in-memory hashes keyed by random tokens, and liveLink is the one
 * check for an unknown, wrong-purpose, used or expired link. signedIn issues the session through
 * Accounts once a pending sign-in completes. addRoutes registers the link, TOTP and development
 * routes.
 */
#include "devservice/SignIn.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>

namespace talvo::devservice {

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QJsonObject bodyOf(const DevRequest& request)
{
    // A malformed or non-object body gives an empty object, so every field then reads as empty or
    // as its default.
    return QJsonDocument::fromJson(request.http.body()).object();
}

DevReply linkRefusal(const QString& reason, const QString& message)
{
    return DevReply::error(400, QStringLiteral("invalid_link"), message, QJsonObject{{"reason", reason}});
}

// Where a link sends the user: the program's own scheme for the desktop, the service's pages
// for the browser.
QString linkBaseFor(const DevRequest& request, const QString& client, const QString& path)
{
    if (client == u"desktop")
        return QStringLiteral("talvo:/") + path;
    const QString host = QString::fromLatin1(request.http.value("Host"));
    // Always http; when the Host header is empty the address falls back to 127.0.0.1.
    return QStringLiteral("http://") + (host.isEmpty() ? QStringLiteral("127.0.0.1") : host) + path;
}

} // namespace

bool isEmailAddress(const QString& email)
{
    static const QRegularExpression shape(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    return shape.match(email).hasMatch();
}

QString randomToken(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    // Base64url without padding, so the token fits in a URL fragment without escaping; 32 bytes
    // give 43 characters.
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

SignIn::SignIn(Accounts& accounts, DevMailbox& mailbox)
    : m_accounts(accounts)
    , m_mailbox(mailbox)
{
}

void SignIn::addRoutes(DevRouter& router)
{
    addLinkRoutes(router);
    addTotpRoutes(router);
    addDevelopmentRoutes(router);
}

QString SignIn::newLink(LinkPurpose purpose, int userId, const QString& newEmail)
{
    const QString token = randomToken();
    // Each link starts unused and expires kLinkLifetimeMs after it is made.
    m_links.insert(token, Link{userId, purpose, newEmail, nowMs() + kLinkLifetimeMs, false});
    return token;
}

DevReply SignIn::sendSignInLink(const DevRequest& request, bool registering)
{
    const QJsonObject body = bodyOf(request);
    // The address is trimmed before the check and the lookup.
    const QString email = body.value("email").toString().trimmed();
    if (!isEmailAddress(email))
        return DevReply::error(422, QStringLiteral("invalid_request"), QStringLiteral("invalid e-mail address"));
    const QString client = body.value("client").toString(QStringLiteral("desktop"));
    const DevUser* user = m_accounts.userByEmail(email);
    bool newUser = false;
    // Only register creates a user; register with a known address sends an ordinary sign-in link.
    if (!user && registering) {
        user = &m_accounts.addUser(email);
        newUser = true;
    }
    if (!user) {
        // No mail and the same answer: the service does not tell who has an account.
        std::printf("talvo-devservice: no account for %s; no mail sent\n", qPrintable(email));
        std::fflush(stdout);
        // The same 204 as a sent mail.
        return DevReply::empty(204);
    }
    const QString token = newLink(LinkPurpose::SignIn, user->id);
    // The token travels in the fragment after '#'.
    const QString link = linkBaseFor(request, client, QStringLiteral("/auth/link")) + QStringLiteral("#token=") + token;
    m_mailbox.send(user->email,
                   newUser ? QStringLiteral("Finish your TALVO registration") : QStringLiteral("Sign in to TALVO"),
                   link, token);
    return DevReply::empty(204);
}

SignIn::Link* SignIn::liveLink(const QString& token, LinkPurpose purpose, DevReply& refusal)
{
    const auto found = m_links.find(token);
    // A link of the wrong purpose gets the same "unknown" answer as a missing one.
    if (token.isEmpty() || found == m_links.end() || found->purpose != purpose) {
        refusal = linkRefusal(QStringLiteral("unknown"), QStringLiteral("unknown link"));
        return nullptr;
    }
    if (found->used) {
        refusal = linkRefusal(QStringLiteral("used"), QStringLiteral("the link was already used"));
        return nullptr;
    }
    // The expiry is inclusive: a link whose expiry equals now is already expired.
    if (found->expiresAtMs <= nowMs()) {
        refusal = linkRefusal(QStringLiteral("expired"), QStringLiteral("the link expired"));
        return nullptr;
    }
    return &*found;
}

QString SignIn::newPending(int userId, bool mayEnroll, const QString& client)
{
    const QString token = randomToken();
    // mayEnroll records whether this pending sign-in may set up a first authenticator.
    m_pending.insert(token, Pending{userId, nowMs() + kPendingLifetimeMs, mayEnroll, {}, client});
    return token;
}

void SignIn::addLinkRoutes(DevRouter& router)
{
    router.add("POST", QStringLiteral("/auth/login"),
               [this](const DevRequest& request) { return sendSignInLink(request, false); });
    router.add("POST", QStringLiteral("/auth/register"),
               [this](const DevRequest& request) { return sendSignInLink(request, true); });
    router.add("POST", QStringLiteral("/auth/link/verify"), [this](const DevRequest& request) {
        DevReply refusal;
        Link* link = liveLink(bodyOf(request).value("token").toString(), LinkPurpose::SignIn, refusal);
        if (!link)
            return refusal;
        // The link is consumed before the account check, so a refused account still uses up its
        // link.
        link->used = true;
        if (!m_accounts.maySignIn(link->userId))
            return DevReply::error(403, QStringLiteral("forbidden"), QStringLiteral("this account cannot sign in"));
        const bool enrolled = m_authenticators.contains(link->userId);
        // The client comes from the verify request, not from the earlier login request.
        const QString client = bodyOf(request).value("client").toString(QStringLiteral("desktop"));
        const QString pending = newPending(link->userId, !enrolled, client);
        return DevReply::json(QJsonObject{{"next", enrolled ? QStringLiteral("totp") : QStringLiteral("totp_enroll")},
                                          {"pending_token", pending}});
    });
    router.add("POST", QStringLiteral("/me/email/confirm"), [this](const DevRequest& request) {
        DevReply refusal;
        Link* link = liveLink(bodyOf(request).value("token").toString(), LinkPurpose::EmailChange, refusal);
        if (!link)
            return refusal;
        // The conflict check runs before the link is marked used, so after a 409 the same link
        // still works.
        if (const DevUser* other = m_accounts.userByEmail(link->newEmail); other && other->id != link->userId)
            return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("this address is already in use"));
        link->used = true;
        m_accounts.setEmail(link->userId, link->newEmail);
        // Every session of the user is revoked once the address changes.
        m_accounts.revokeSessions(link->userId);
        return DevReply::empty(204);
    });
}

void SignIn::addDevelopmentRoutes(DevRouter& router)
{
    // Mails a confirmation link for a new address, as the account page's request would.
    router.add("POST", QStringLiteral("/dev/email-change"), [this](const DevRequest& request) {
        const QJsonObject body = bodyOf(request);
        // The lookup uses the address as sent, without trimming, and the client defaults to web
        // here.
        const DevUser* user = m_accounts.userByEmail(body.value("email").toString());
        const QString newEmail = body.value("new_email").toString().trimmed();
        if (!user)
            return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("unknown user"));
        if (!isEmailAddress(newEmail))
            return DevReply::error(422, QStringLiteral("invalid_request"), QStringLiteral("invalid e-mail address"));
        mailEmailChange(request, user->id, newEmail, body.value("client").toString(QStringLiteral("web")));
        return DevReply::empty(204);
    });
    // Lets a test see an expired link without waiting a quarter of an hour.
    router.add("POST", QStringLiteral("/dev/links/expire"), [this](const DevRequest& request) {
        const auto found = m_links.find(bodyOf(request).value("token").toString());
        if (found == m_links.end())
            return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("unknown link"));
        // One millisecond in the past, so liveLink's inclusive expiry check sees it expired.
        found->expiresAtMs = nowMs() - 1;
        return DevReply::empty(204);
    });
}

void SignIn::resetAuthenticator(int userId)
{
    m_authenticators.remove(userId);
    // Also drops the user's pending sign-ins, so any TOTP step under way has to start again.
    m_pending.removeIf([userId](const QHash<QString, Pending>::iterator& it) { return it->userId == userId; });
}

void SignIn::mailEmailChange(const DevRequest& request, int userId, const QString& newEmail, const QString& client)
{
    const QString token = newLink(LinkPurpose::EmailChange, userId, newEmail);
    m_mailbox.send(newEmail, QStringLiteral("Confirm your new TALVO address"),
                   linkBaseFor(request, client, QStringLiteral("/auth/email")) + QStringLiteral("#token=") + token,
                   token);
}

DevReply SignIn::signedIn(const DevRequest& request, const Pending& pending, const QJsonObject& extra)
{
    if (!m_accounts.maySignIn(pending.userId))
        return DevReply::error(403, QStringLiteral("forbidden"), QStringLiteral("this account cannot sign in"));
    const DevSession& session =
        m_accounts.issue(pending.userId, Accounts::kTokenLifetimeS,
                         originOf(request.http, pending.client.isEmpty() ? QStringLiteral("desktop") : pending.client));
    QJsonObject answer = extra;
    answer.insert("token", session.token);
    answer.insert("token_expires_in_s", static_cast<double>(Accounts::kTokenLifetimeS));
    // The token is reported as just issued: its full lifetime ahead and an age of zero.
    answer.insert("token_age_s", 0);
    return DevReply::json(answer);
}

} // namespace talvo::devservice
