/*
 * Checks that a link is an https address on an expected host, and builds the Telegram and
 * Etherscan addresses that the linking views open. Both checks go through isHttpsOn, each with its
 * own host test. signPage uses the Etherscan check and falls back to the verified-signatures page.
 */
#include "ui/linking/SafeLinks.h"

#include <QUrl>

#include <functional>

namespace talvo::linking {

namespace {

constexpr int kHttpsPort = 443;

bool isHttpsOn(const QString& text, const std::function<bool(const QString&)>& hostMatches)
{
    // StrictMode rejects malformed text instead of repairing it; a scheme other than https or any
    // user info fails.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || !url.userInfo().isEmpty())
        return false;
    // No port, or an explicit 443, passes; any other port fails.
    if (url.port() != -1 && url.port() != kHttpsPort)
        return false;
    // The host is lower-cased first, so letter case in the link does not matter.
    return hostMatches(url.host().toLower());
}

QString etherscan(const QString& path)
{
    return QStringLiteral("https://") + kEtherscanHost + path;
}

} // namespace

bool isTelegramLink(const QString& url)
{
    return isHttpsOn(url, [](const QString& host) { return host == kTelegramHost; });
}

bool isEtherscanLink(const QString& url)
{
    return isHttpsOn(url, [](const QString& host) {
        return host == kEtherscanHost || host == QStringLiteral("www.") + kEtherscanHost;
    });
}

QString botAddress(const QString& username)
{
    // The username is percent-encoded, so a slash or '?' in it cannot change the path.
    return QStringLiteral("https://") + kTelegramHost + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(username));
}

QString verifiedSignaturesPage()
{
    return etherscan(QStringLiteral("/verifiedSignatures"));
}

QString signaturePage(qint64 verifySigId)
{
    return etherscan(QStringLiteral("/verifySig/") + QString::number(verifySigId));
}

QString addressPage(const QString& address)
{
    // Percent-encoded for the same reason, keeping the address within one path segment.
    return etherscan(QStringLiteral("/address/") + QString::fromLatin1(QUrl::toPercentEncoding(address)));
}

QString signPage(const QString& signUrl)
{
    // A link that fails the Etherscan check is not returned, e.g. an http link gives the
    // verified-signatures page.
    return isEtherscanLink(signUrl) ? signUrl.trimmed() : verifiedSignaturesPage();
}

} // namespace talvo::linking
