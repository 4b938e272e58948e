/*
 * Validates the program's own custom-scheme links. ownLinkRoute turns a URL of the link scheme
 * into an interface route, and parseAppLink accepts only the sign-in and e-mail routes, taking the
 * token from the fragment before the query. parseCheckoutReturnLink accepts only a successful
 * subscription return with a well-formed plan code. The builders at the end produce the checkout
 * return location and a sign-in app link.
 */
#include "ui/frame/SignInLinks.h"

#include "ui/frame/FrameLog.h"
#include "ui/frame/RoutePaths.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace talvo::frame {

bool isLinkToken(const QString& token)
{
    // The pattern is built once, on the first call, from the length bounds:
    // "^[A-Za-z0-9_-]{16,256}$".
    static const QRegularExpression shape(
        QStringLiteral("^[A-Za-z0-9_-]{%1,%2}$").arg(kLinkTokenMinChars).arg(kLinkTokenMaxChars));
    return shape.match(token).hasMatch();
}

std::optional<SignInLink> parseSignInLink(const QString& text)
{
    std::optional<SignInLink> link = parseAppLink(text);
    // This narrows parseAppLink to /auth/link, so an e-mail confirmation link gives nullopt here.
    if (link && link->route != routes::kAuthLink)
        return std::nullopt;
    return link;
}

namespace {

// The interface route a link of the program's own scheme names; none for another address.
std::optional<QString> ownLinkRoute(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(kLinkScheme, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Host form (talvo://auth/link) and path form (talvo:/auth/link) are the same address.
    QString route = QStringLiteral("/") + url.host() + QStringLiteral("/") + url.path();
    static const QRegularExpression slashes(QStringLiteral("/+"));
    route.replace(slashes, QStringLiteral("/"));
    if (route.size() > 1 && route.endsWith(u'/'))
        route.chop(1);
    return route;
}

} // namespace

std::optional<SignInLink> parseAppLink(const QString& text)
{
    // Surrounding whitespace is trimmed first, and strict parsing makes a malformed address
    // invalid, which ownLinkRoute rejects.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const std::optional<QString> ownRoute = ownLinkRoute(url);
    if (!ownRoute)
        return std::nullopt;
    const QString route = *ownRoute;
    if (route != routes::kAuthLink && route != routes::kAuthEmail)
        return std::nullopt;
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    SignInLink link;
    link.route = route;
    // When both forms carry a token the fragment wins, and queryForm is set only for the query
    // form.
    if (fragment.hasQueryItem(QStringLiteral("token"))) {
        link.token = fragment.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    } else if (query.hasQueryItem(QStringLiteral("token"))) {
        link.token = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        link.queryForm = true;
    }
    // A link without any token leaves an empty string, which is shorter than the 16-character
    // minimum and so is rejected.
    if (!isLinkToken(link.token))
        return std::nullopt;
    return link;
}

bool isPlanCode(const QString& code)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{1,%1}$").arg(kPlanCodeMaxChars));
    return shape.match(code).hasMatch();
}

std::optional<Location> parseCheckoutReturnLink(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // A non-own address gives nullopt, which compares unequal to the route and is rejected.
    if (ownLinkRoute(url) != QString(routes::kAccountSubscription))
        return std::nullopt;
    const QUrlQuery query(url.query(QUrl::FullyEncoded));
    // A missing `checkout` item reads as an empty string and is rejected like any other value.
    if (query.queryItemValue(QStringLiteral("checkout"), QUrl::FullyDecoded) != QStringLiteral("success"))
        return std::nullopt;
    const QString plan = query.queryItemValue(QStringLiteral("plan"), QUrl::FullyDecoded);
    if (!isPlanCode(plan))
        return std::nullopt;
    // The location is rebuilt from the plan alone, which is how every other query item is dropped.
    return checkoutReturnLocation(plan);
}

Location checkoutReturnLocation(const QString& planCode)
{
    // The code is percent-encoded, so "PRO" gives "checkout=success&plan=PRO", unchanged.
    return Location{QString(routes::kAccountSubscription),
                    QStringLiteral("checkout=success&plan=") + QString::fromLatin1(QUrl::toPercentEncoding(planCode)),
                    {}};
}

QString appLinkFor(const QString& token)
{
    // A token of the accepted shape needs no escaping, so it appears as given.
    return kLinkScheme + QStringLiteral("://auth/link#token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

void warnAboutQueryToken()
{
    // The function-local static flag lets only the first call of a process write the warning.
    static bool warned = false;
    if (warned)
        return;
    warned = true;
    qCWarning(lcFrame).noquote()
        << "TALVO: this e-mail link carries its token in the query (?token=…), the form of the "
           "links sent before the change to the fragment (#token=…); it is still accepted for now.";
}

} // namespace talvo::frame
