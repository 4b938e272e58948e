/*
 * Parses addresses in strict mode and passes the ones it accepts to the replaceable opener, or to
 * the system handler when no opener is set.
 */
#include "ui/frame/ExternalLinks.h"

#include <QDesktopServices>

namespace talvo::frame {

bool ExternalLinks::isAllowed(const QUrl& url)
{
    static const QStringList schemes{"http", "https", "mailto", "tel"};
    // The scheme is compared without regard to case, so "HTTPS:" passes. openAppLink compares its
    // scheme exactly.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

bool ExternalLinks::openExternal(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!isAllowed(url))
        return false;
    return m_opener ? m_opener(url) : QDesktopServices::openUrl(url);
}

bool ExternalLinks::openAppLink(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("talvo"))
        return false;
    return m_opener ? m_opener(url) : QDesktopServices::openUrl(url);
}

} // namespace talvo::frame
