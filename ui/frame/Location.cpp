/*
 * Splits interface addresses into parts and joins them again as plain text, without
 * percent-decoding the path or the fragment.
 */
#include "ui/frame/Location.h"

#include <QUrlQuery>

namespace talvo::frame {

Location Location::parse(const QString& text)
{
    Location location;
    QString rest = text.trimmed();
    // The fragment is cut off first, so a '?' after the '#' stays in the fragment: "/a#b?c" gives
    // path "/a" and fragment "b?c".
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        location.fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        location.query = rest.mid(question + 1);
        rest.truncate(question);
    }
    // Empty or relative text is normalised: "" gives "/" and "chart" gives "/chart".
    location.path = rest.isEmpty() ? QStringLiteral("/") : rest;
    if (!location.path.startsWith(u'/'))
        location.path.prepend(u'/');
    return location;
}

QString Location::toString() const
{
    QString text = path;
    if (!query.isEmpty())
        text += u'?' + query;
    if (!fragment.isEmpty())
        text += u'#' + fragment;
    return text;
}

QString Location::queryValue(const QString& name) const
{
    // Percent escapes in the value are decoded. A name that is absent gives an empty string.
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace talvo::frame
