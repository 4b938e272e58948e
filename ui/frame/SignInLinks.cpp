#include "ui/frame/SignInLinks.h"

#include "ui/frame/FrameLog.h"
#include "ui/frame/RoutePaths.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace talvo::frame {

bool isLinkToken(const QString& token)
{
    static const QRegularExpression shape(
        QStringLiteral("^[A-Za-z0-9_-]{%1,%2}$").arg(kLinkTokenMinChars).arg(kLinkTokenMaxChars));
    return shape.match(token).hasMatch();
}

std::optional<SignInLink> parseSignInLink(const QString& text)
{
    std::optional<SignInLink> link = parseAppLink(text);
    if (link && link->route != routes::kAuthLink)
        return std::nullopt;
    return link;
}

std::optional<SignInLink> parseAppLink(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(kLinkScheme, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Host form (talvo://auth/link) and path form (talvo:/auth/link) are the same address.
    QString route = QStringLiteral("/") + url.host() + QStringLiteral("/") + url.path();
    static const QRegularExpression slashes(QStringLiteral("/+"));
    route.replace(slashes, QStringLiteral("/"));
    if (route.size() > 1 && route.endsWith(u'/'))
        route.chop(1);
    if (route != routes::kAuthLink && route != routes::kAuthEmail)
        return std::nullopt;
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    SignInLink link;
    link.route = route;
    if (fragment.hasQueryItem(QStringLiteral("token"))) {
        link.token = fragment.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    } else if (query.hasQueryItem(QStringLiteral("token"))) {
        link.token = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        link.queryForm = true;
    }
    if (!isLinkToken(link.token))
        return std::nullopt;
    return link;
}

QString appLinkFor(const QString& token)
{
    return kLinkScheme + QStringLiteral("://auth/link#token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

void warnAboutQueryToken()
{
    static bool warned = false;
    if (warned)
        return;
    warned = true;
    qCWarning(lcFrame).noquote()
        << "TALVO: this e-mail link carries its token in the query (?token=…), the form of the "
           "links sent before the change to the fragment (#token=…); it is still accepted for now.";
}

} // namespace talvo::frame
