/*
 * Derives the printed API addresses from the client's base URL, and builds the host text and the
 * curl example from them.
 */
#include "ui/developer/ApiAddresses.h"

#include "ui/developer/ApiKeys.h"

#include <QUrl>

namespace talvo::developer {

namespace {

QString withoutTrailingSlashes(QString address)
{
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

} // namespace

ApiAddresses apiAddresses(const QString& serviceBaseUrl, const QString& pageOrigin)
{
    QUrl base(serviceBaseUrl);
    if (base.isRelative() && !pageOrigin.isEmpty())
        base = QUrl(pageOrigin + u'/').resolved(base);
    const QString address = withoutTrailingSlashes(base.toString());
    return ApiAddresses{address, address + QStringLiteral("/integration")};
}

QString apiDomain(const ApiAddresses& addresses)
{
    const QUrl url(addresses.base);
    // A relative base with no origin has no host, so the domain is empty.
    if (url.host().isEmpty())
        return {};
    return url.port() == -1 ? url.host() : QString(url.host() + u':' + QString::number(url.port()));
}

QString curlExample(const ApiAddresses& addresses)
{
    return QString(u"curl -H \"Authorization: Bearer " + placeholderKey() + u"\" \\\n" + u"  \"" +
                   addresses.integration + u"/candles?instrument=BINANCE:BTCUSDT&tf=15m&count=2\"");
}

} // namespace talvo::developer
