/*
 * Accepts a deep link only for exactly two arguments, the second parsing strictly as a URL whose
 * scheme matches case-insensitively.
 */
#include "src/DeepLinkArguments.h"

#include <QUrl>

namespace talvo::host {

std::optional<QString> deepLinkFromArguments(const QStringList& arguments, const QString& scheme)
{
    if (arguments.size() != 2)
        return std::nullopt;
    const QString& candidate = arguments.at(1);
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return candidate;
}

} // namespace talvo::host
