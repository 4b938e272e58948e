/*
 * Keeps the session token in memory and in either the credential store or local storage. load
 * reads the credential store asynchronously. A change counter makes a read that answers after a
 * set or forget do nothing, and a shared alive flag makes a callback that answers after
 * destruction do nothing.
 */
#include "ui/net/Credentials.h"

#include "ui/core/LocalStore.h"
#include "ui/core/SecretStore.h"

#include <QRegularExpression>

namespace talvo::net {

namespace {
QString tokenKey()
{
    return QString::fromLatin1(kSessionTokenKey);
}
} // namespace

Credentials::Credentials(core::LocalStore& store, core::SecretStore* secrets)
    : m_store(store)
    , m_secrets(secrets)
{
}

// Callbacks hold only a weak pointer to this flag, so once the object is gone their lock fails and
// they return without touching it.
Credentials::~Credentials()
{
    *m_alive = false;
}

void Credentials::load(std::function<void()> done)
{
    if (!m_secrets) {
        if (done)
            done();
        return;
    }
    const quint64 changesBefore = m_changes;
    std::weak_ptr<bool> alive = m_alive;
    m_secrets->read(tokenKey(), [this, alive, changesBefore, done](const std::optional<QString>& secret) {
        if (!alive.lock())
            return;
        // A set or forget since the read started has bumped m_changes, so the read's result is
        // stale and ignored; done still runs.
        if (m_changes == changesBefore)
            adoptStoredToken(secret);
        if (done)
            done();
    });
}

void Credentials::adoptStoredToken(const std::optional<QString>& secret)
{
    const std::optional<QString> inSettings = m_store.text(tokenKey());
    if (secret && !secret->isEmpty()) {
        m_memorySession = *secret;
        if (inSettings)
            m_store.remove(tokenKey()); // a copy an older version left in the clear
        return;
    }
    if (!inSettings || inSettings->isEmpty())
        return;
    // Moved over once: the settings lose it only when the credential store has it.
    m_memorySession = *inSettings;
    std::weak_ptr<bool> alive = m_alive;
    // The settings copy is removed only when the write reports success, so a failed write leaves
    // the token readable from the settings on the next start.
    m_secrets->write(tokenKey(), *inSettings, [this, alive](bool stored) {
        if (alive.lock() && stored)
            m_store.remove(tokenKey());
    });
}

QString Credentials::sessionToken() const
{
    if (m_memorySession)
        return *m_memorySession;
    // With a credential store, an empty memory means no token; the settings are not consulted.
    if (m_secrets)
        return {};
    return m_store.textOr(tokenKey(), {});
}

void Credentials::setSessionToken(const QString& token)
{
    if (m_secrets) {
        ++m_changes;
        m_memorySession = token;
        m_secrets->write(tokenKey(), token, {});
        m_store.remove(tokenKey());
        return;
    }
    // Without a credential store, a failed storage write keeps the token in memory so the session
    // still works for this run.
    if (m_store.setText(tokenKey(), token))
        m_memorySession.reset();
    else
        m_memorySession = token;
}

void Credentials::forgetSessionToken()
{
    m_memorySession.reset();
    m_store.remove(tokenKey());
    if (m_secrets) {
        ++m_changes;
        m_secrets->remove(tokenKey(), {});
    }
}

bool isSignInPath(const QString& path)
{
    return path.startsWith(QStringLiteral("/auth/"));
}

bool isPendingTokenPath(const QString& path)
{
    static const QStringList paths{QStringLiteral("/auth/totp/enroll"), QStringLiteral("/auth/totp/confirm"),
                                   QStringLiteral("/auth/totp/verify"), QStringLiteral("/auth/recovery")};
    return paths.contains(path);
}

bool isMarketPath(const QString& path)
{
    static const QRegularExpression market(QStringLiteral(R"(^/(instruments|candles|indicators|orderbook)([/?]|$))"));
    return market.match(path).hasMatch();
}

} // namespace talvo::net
