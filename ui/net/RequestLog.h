#pragma once
// The request pipeline's diagnostics: one "talvo.net" debug line per request, with its method,
// the path below the service base, how it ended and how long it took. The line is built from
// those four things only, so no header, token, query or body can reach a log through it.

#include "ui/net/HttpTransport.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace talvo::core {
class Timers;
} // namespace talvo::core

namespace talvo::net {

enum class RequestEnd {
    Answered, // an HTTP answer came, whatever its status
    Failed,   // no answer: the network failed or the request was refused before leaving
    Aborted,  // the caller gave up before the answer
};

struct RequestLogEntry final {
    QByteArray method;
    QString path;
    RequestEnd end = RequestEnd::Answered;
    int status = 0; // for Answered
    qint64 durationMs = 0;
};

// "GET /candles 200 84 ms", "POST /auth/login failed 5003 ms", "GET /me aborted 12 ms". The path
// is cut at "?" or "#", so a query or fragment never shows even when a caller put one there.
QString requestLogLine(const RequestLogEntry& entry);

// A transport that writes the line of every exchange of the transport it wraps when "talvo.net"
// debug lines are on, timing it with the injected clock; otherwise it passes requests straight on.
class LoggedTransport final : public HttpTransport {
public:
    // `baseUrl` is the service base, whose own path is left out of the logged paths.
    LoggedTransport(HttpTransport& inner, core::Timers& timers, const QString& baseUrl);

    void send(const HttpRequest& request, const AbortSignal& abort, std::function<void(HttpResult)> done) override;

private:
    QString servicePath(const QUrl& url) const;

    HttpTransport& m_inner;
    core::Timers& m_timers;
    QString m_basePath;
    // Answers may come after this transport is gone; they are then passed on unlogged.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::net
