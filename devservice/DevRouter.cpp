/*
 * Keeps routes in the order they are added and matches a request path segment by segment. A
 * ":name" segment captures its value, and the first route matching both path and method answers.
 */
#include "devservice/DevRouter.h"

#include <QUrl>

namespace talvo::devservice {

void DevRouter::add(QByteArray method, QString pattern, DevHandler handler)
{
    // Empty parts are skipped, so "/a//b/" gives the same segments as "a/b".
    m_routes.push_back({std::move(method), pattern.split(u'/', Qt::SkipEmptyParts), std::move(handler)});
}

bool DevRouter::matches(const Route& route, const QStringList& segments, QHash<QString, QString>& params)
{
    // There are no wildcards: a pattern matches only paths with the same number of segments.
    if (route.segments.size() != segments.size())
        return false;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& want = route.segments.at(i);
        // A ":name" segment takes any value, stored under the name without the colon.
        if (want.startsWith(u':'))
            params.insert(want.mid(1), segments.at(i));
        else if (want != segments.at(i))
            return false;
    }
    return true;
}

DevReply DevRouter::dispatch(const QByteArray& method, const QString& path, const QHttpServerRequest& http) const
{
    // Split before decoding: an encoded "/" stays inside its segment.
    QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    for (QString& segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    // The handler gets the whole path fully decoded, while matching used the segments split before
    // decoding.
    const QString decodedPath = QUrl::fromPercentEncoding(path.toUtf8());
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        QHash<QString, QString> params;
        if (!matches(route, segments, params))
            continue;
        pathKnown = true;
        // The first route added wins. A route that matches the path under another method only
        // marks the path as known.
        if (route.method == method)
            return route.handler(DevRequest{method, decodedPath, params, http});
    }
    // A path that some route knows but not under this method gives 405 rather than 404.
    if (pathKnown)
        return DevReply::error(405, QStringLiteral("method_not_allowed"), QStringLiteral("Method not allowed"));
    return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
}

} // namespace talvo::devservice
