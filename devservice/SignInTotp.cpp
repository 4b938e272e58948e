// The authenticator steps of a pending sign-in: enrolment, its confirmation, the code check and
// the recovery codes.

#include "devservice/QrSvg.h"
#include "devservice/SignIn.h"
#include "devservice/Totp.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>

namespace talvo::devservice {

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Reads "code" from the JSON body and trims it; a body that is not a JSON object, or has no
// "code", gives an empty string.
QString codeOf(const DevRequest& request)
{
    return QJsonDocument::fromJson(request.http.body()).object().value("code").toString().trimmed();
}

// Each code is 12 characters drawn from the 31-character alphabet, with a hyphen before the 5th
// and 9th, giving the form xxxx-xxxx-xxxx. The codes are lower case, which is why /auth/recovery
// lowercases its input.
QStringList newRecoveryCodes(int count)
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QStringList codes;
    for (int i = 0; i < count; ++i) {
        QString code;
        for (int c = 0; c < 12; ++c) {
            if (c > 0 && c % 4 == 0)
                code += u'-';
            code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
        }
        codes << code;
    }
    return codes;
}

// Shown only when the URI cannot be encoded: a picture that says so, so that nobody tries to scan
// it. Authenticator apps take the key shown beside it.
QString placeholderQrSvg()
{
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 160 160">)"
                          R"(<rect x="1" y="1" width="158" height="158" fill="#fff" stroke="#9aa0a6" stroke-width="2" )"
                          R"(stroke-dasharray="6 4"/>)"
                          R"(<g fill="#5f6368" font-family="sans-serif" font-size="13" text-anchor="middle">)"
                          R"(<text x="80" y="66">No QR code from</text><text x="80" y="84">the development</text>)"
                          R"(<text x="80" y="102">service: enter the key</text></g></svg>)");
}

// qrSvg returning an empty string means the URI could not be encoded, so the placeholder takes its
// place.
QString qrSvgOrPlaceholder(const QString& uri)
{
    const QString svg = qrSvg(uri);
    return svg.isEmpty() ? placeholderQrSvg() : svg;
}

} // namespace

// The matched step is stored as lastUsedStep, so the same code, or any code from an earlier step,
// is refused on the next call.
bool SignIn::acceptCode(int userId, const QString& code, DevReply& refusal)
{
    const auto authenticator = m_authenticators.find(userId);
    if (authenticator == m_authenticators.end()) {
        refusal = DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("no authenticator is set up"));
        return false;
    }
    const std::optional<qint64> step = matchTotp(authenticator->key, code, nowMs(), authenticator->lastUsedStep);
    if (!step) {
        refusal = DevReply::error(422, QStringLiteral("wrong_code"), QStringLiteral("wrong code"));
        return false;
    }
    authenticator->lastUsedStep = *step;
    return true;
}

// The codes are returned even when the user has no authenticator, but they are stored only when
// one exists.
QStringList SignIn::renewRecoveryCodes(int userId)
{
    const QStringList codes = newRecoveryCodes(kRecoveryCodeCount);
    const auto authenticator = m_authenticators.find(userId);
    if (authenticator != m_authenticators.end())
        authenticator->recoveryCodes = codes;
    return codes;
}

// Passes the token back to the caller so that it can remove the entry afterwards. "Bearer " is 7
// characters, hence mid(7). An expired entry is erased when it is looked up.
SignIn::Pending* SignIn::pendingOf(const DevRequest& request, QString& token, DevReply& refusal)
{
    const QByteArray authorization = request.http.value("Authorization");
    token = authorization.startsWith("Bearer ") ? QString::fromLatin1(authorization.mid(7).trimmed()) : QString();
    const auto found = m_pending.find(token);
    if (token.isEmpty() || found == m_pending.end()) {
        refusal = DevReply::error(401, QStringLiteral("unauthenticated"), QStringLiteral("invalid pending token"));
        return nullptr;
    }
    if (found->expiresAtMs <= nowMs()) {
        m_pending.erase(found);
        refusal = DevReply::error(401, QStringLiteral("unauthenticated"),
                                  QStringLiteral("the sign-in step expired; open a new e-mail link"));
        return nullptr;
    }
    // The pointer is into m_pending and is only valid until that hash changes, so callers copy it
    // before any remove.
    return &*found;
}

void SignIn::addTotpRoutes(DevRouter& router)
{
    // Only a pending sign-in opened with mayEnroll can start setup. Each call draws a new 20-byte
    // key (32 base32 characters), so a repeated enroll invalidates the earlier QR code.
    router.add("POST", QStringLiteral("/auth/totp/enroll"), [this](const DevRequest& request) {
        QString token;
        DevReply refusal;
        Pending* pending = pendingOf(request, token, refusal);
        if (!pending)
            return refusal;
        if (!pending->mayEnroll)
            return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("open the e-mail link again"));
        pending->enrollKey = QByteArray(20, Qt::Uninitialized);
        QRandomGenerator::system()->generate(pending->enrollKey.begin(), pending->enrollKey.end());
        const DevUser* user = m_accounts.userById(pending->userId);
        const QString account = QStringLiteral("TALVO:") + (user ? user->email : QString());
        // The account label is percent-encoded but keeps ':' and '@'; a missing user leaves only
        // the prefix.
        const QString uri = QStringLiteral("otpauth://totp/") +
                            QString::fromLatin1(QUrl::toPercentEncoding(account, ":@")) + QStringLiteral("?secret=") +
                            base32Encode(pending->enrollKey) +
                            QStringLiteral("&issuer=TALVO&algorithm=SHA1&digits=6&period=30");
        return DevReply::json(QJsonObject{{"otpauth_uri", uri}, {"qr_svg", qrSvgOrPlaceholder(uri)}});
    });
    router.add("POST", QStringLiteral("/auth/totp/confirm"), [this](const DevRequest& request) {
        QString token;
        DevReply refusal;
        Pending* pending = pendingOf(request, token, refusal);
        if (!pending)
            return refusal;
        if (pending->enrollKey.isEmpty())
            return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("start the TOTP setup first"));
        // lastUsedStep -1 accepts any step in the window. The matched step then becomes the new
        // lastUsedStep, so the confirming code cannot be used again at /auth/totp/verify.
        const std::optional<qint64> step = matchTotp(pending->enrollKey, codeOf(request), nowMs(), -1);
        if (!step)
            return DevReply::error(422, QStringLiteral("wrong_code"), QStringLiteral("wrong code"));
        const QStringList codes = newRecoveryCodes(kRecoveryCodeCount);
        // Copied before remove, because removing the entry invalidates the pending pointer.
        const Pending done = *pending;
        // insert replaces any authenticator the user already had, including its recovery codes.
        m_authenticators.insert(done.userId, Authenticator{done.enrollKey, *step, codes});
        m_pending.remove(token);
        return signedIn(request, done, QJsonObject{{"recovery_codes", QJsonArray::fromStringList(codes)}});
    });
    router.add("POST", QStringLiteral("/auth/totp/verify"), [this](const DevRequest& request) {
        QString token;
        DevReply refusal;
        Pending* pending = pendingOf(request, token, refusal);
        if (!pending)
            return refusal;
        const auto authenticator = m_authenticators.find(pending->userId);
        if (authenticator == m_authenticators.end())
            return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("no authenticator is set up"));
        const QString code = codeOf(request);
        const std::optional<qint64> step = matchTotp(authenticator->key, code, nowMs(), authenticator->lastUsedStep);
        if (!step) {
            // Checking again while ignoring lastUsedStep tells a code that was already used apart
            // from a plain wrong one.
            const bool reused = matchTotp(authenticator->key, code, nowMs(), -1).has_value();
            return DevReply::error(422, QStringLiteral("wrong_code"),
                                   reused ? QStringLiteral("this code was already used; wait for the next one")
                                          : QStringLiteral("wrong code"));
        }
        authenticator->lastUsedStep = *step;
        const Pending done = *pending;
        m_pending.remove(token);
        return signedIn(request, done);
    });
    // A recovery code does not sign in. It consumes the code and swaps the pending token for a new
    // one that may enroll, keeping the client kind, and the later confirm replaces the old
    // authenticator.
    router.add("POST", QStringLiteral("/auth/recovery"), [this](const DevRequest& request) {
        QString token;
        DevReply refusal;
        Pending* pending = pendingOf(request, token, refusal);
        if (!pending)
            return refusal;
        const auto authenticator = m_authenticators.find(pending->userId);
        const QString code = codeOf(request).toLower();
        if (authenticator == m_authenticators.end() || !authenticator->recoveryCodes.removeOne(code))
            return DevReply::error(422, QStringLiteral("wrong_code"), QStringLiteral("wrong or used recovery code"));
        const Pending done = *pending;
        m_pending.remove(token);
        return DevReply::json(QJsonObject{{"pending_token", newPending(done.userId, true, done.client)}});
    });
}

} // namespace talvo::devservice
