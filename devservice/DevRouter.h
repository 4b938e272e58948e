#pragma once
// The substitute service's route table: method and path (with ":name" segments) to handler.

#include "devservice/DevReply.h"

#include <QHash>
#include <QHttpServerRequest>
#include <QString>

#include <functional>
#include <vector>

namespace talvo::devservice {

struct DevRequest final {
    QByteArray method;
    QString path;                   // below /api/v1, e.g. "/meta/build"
    QHash<QString, QString> params; // ":name" captures
    const QHttpServerRequest& http;
};

using DevHandler = std::function<DevReply(const DevRequest&)>;

class DevRouter final {
public:
    void add(QByteArray method, QString pattern, DevHandler handler);

    // The answer of the first matching route; 404 `not_found`, or 405 for a known path
    // under another method. `path` is percent-encoded; each segment is decoded after the split.
    DevReply dispatch(const QByteArray& method, const QString& path, const QHttpServerRequest& http) const;

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        DevHandler handler;
    };
    static bool matches(const Route& route, const QStringList& segments, QHash<QString, QString>& params);

    std::vector<Route> m_routes;
};

} // namespace talvo::devservice
