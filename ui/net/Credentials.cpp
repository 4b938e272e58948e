#include "ui/net/Credentials.h"

#include "ui/core/LocalStore.h"

#include <QRegularExpression>

namespace talvo::net {

Credentials::Credentials(core::LocalStore& store)
    : m_store(store)
{
}

QString Credentials::sessionToken() const
{
    if (m_memorySession)
        return *m_memorySession;
    return m_store.textOr(QString::fromLatin1(kSessionTokenKey), {});
}

void Credentials::setSessionToken(const QString& token)
{
    if (m_store.setText(QString::fromLatin1(kSessionTokenKey), token))
        m_memorySession.reset();
    else
        m_memorySession = token;
}

void Credentials::forgetSessionToken()
{
    m_store.remove(QString::fromLatin1(kSessionTokenKey));
    m_memorySession.reset();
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
