/*
 * Builds a help page address from the page, a choice between two languages, and where the service
 * runs.
 */
#include "ui/frame/HelpLinks.h"

#include "ui/net/Endpoint.h"

namespace talvo::frame {

QString helpPageUrl(HelpPage page, const QString& userLocale, net::BuildKind kind, const QString& baseUrl)
{
    const QString path = page == HelpPage::Guide ? QStringLiteral("/guide.html") : QStringLiteral("/signals.html");
    // Every locale other than "hu" falls back to English; for example, "de" gives "?lang=en".
    const QString lang = userLocale == QStringLiteral("hu") ? QStringLiteral("hu") : QStringLiteral("en");
    const QString relative = path + QStringLiteral("?lang=") + lang;
    // The web build gets the path alone, for example "/guide.html?lang=en".
    if (kind == net::BuildKind::Web)
        return relative;
    // The development service serves no help pages; the development web server does.
    if (baseUrl == QString::fromLatin1(net::kDevelopmentBaseUrl))
        return QStringLiteral("http://127.0.0.1:5173") + relative;
    return net::originOf(baseUrl) + relative;
}

} // namespace talvo::frame
