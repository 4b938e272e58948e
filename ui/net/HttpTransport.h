#pragma once
// One HTTP exchange: a request goes out, one answer or one network failure comes back.
// Implementations: QtHttpTransport (the program), ScriptedTransport (unit tests).

#include "ui/net/AbortSignal.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <variant>

namespace talvo::net {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest final {
    QByteArray method = "GET";
    QUrl url;
    HeaderList headers;
    QByteArray body;
    bool hasBody = false;
    // Let the request finish even while the program is closing.
    bool keepAlive = false;
    // When set, the answer's body is handed over in pieces as it arrives and the final
    // answer's body stays empty.
    std::function<void(const QByteArray&)> onChunk;
};

struct HttpAnswer final {
    int status = 0;
    QString statusText;
    HeaderList headers;
    QByteArray body;

    // The first header of that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray& name) const;
};

struct NetworkFailure final {
    QString message;
};

using HttpResult = std::variant<HttpAnswer, NetworkFailure>;

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Sends `request`; `done` runs once, later, on the event loop. After `abort` fires,
    // `done` never runs.
    virtual void send(const HttpRequest& request, const AbortSignal& abort, std::function<void(HttpResult)> done) = 0;
};

} // namespace talvo::net
