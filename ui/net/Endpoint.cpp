/*
 * Picks the service base URL. It parses the build-time host list, accepts a stored choice only
 * when that list contains it, and normalises URLs to lower-case origins.
 */
#include "ui/net/Endpoint.h"

#include "ui/core/LocalStore.h"

#include <QRegularExpression>
#include <QUrl>

namespace talvo::net {

QStringList parseAllowedHosts(const QString& commaSeparated)
{
    static const QRegularExpression allowed(QStringLiteral(R"(^https://[a-z0-9.\-]+$)"));
    QStringList hosts;
    for (const QString& entry : commaSeparated.split(u',')) {
        const QString host = entry.trimmed().toLower();
        if (allowed.match(host).hasMatch() && !hosts.contains(host))
            hosts << host;
    }
    return hosts;
}

QString storedAllowedHost(const core::LocalStore& store, const QStringList& allowedHosts)
{
    const QJsonValue stored = store.json(QString::fromLatin1(kStoredHostKey));
    // A stored value that is not a JSON string, or is no longer in the allowed list, gives empty,
    // so chooseBaseUrl falls back to the first allowed host.
    if (!stored.isString() || !allowedHosts.contains(stored.toString()))
        return {};
    return stored.toString();
}

QString chooseBaseUrl(BuildKind kind, const QStringList& allowedHosts, const QString& storedHost,
                      const QString& pageOrigin)
{
    const QString api = QStringLiteral("/api/v1");
    if (kind == BuildKind::Web)
        return pageOrigin + api;
    if (allowedHosts.isEmpty())
        return QString::fromLatin1(kDevelopmentBaseUrl);
    if (!storedHost.isEmpty() && allowedHosts.contains(storedHost))
        return storedHost + api;
    return allowedHosts.first() + api;
}

QString originOf(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return {};
    QString origin = parsed.scheme().toLower() + QStringLiteral("://") + parsed.host().toLower();
    // Only an explicit port is appended; QUrl reports -1 when the URL names none.
    if (parsed.port() != -1)
        origin += u':' + QString::number(parsed.port());
    return origin;
}

} // namespace talvo::net
