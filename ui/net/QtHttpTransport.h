#pragma once
// HttpTransport over QNetworkAccessManager. It refuses, without sending, every URL outside
// the service's own origin: the client talks to its service and nothing else. No exchange waits
// for ever: an answer must arrive within a bound, and a streamed download must keep delivering
// (an idle-read bound); either way the caller gets the network failure "the request timed out".
// A keep-alive request outlives the transport: when the transport goes (the program quits, the
// interface is rebuilt), ordinary requests are aborted while keep-alive ones may still finish
// within kKeepAliveBoundMs.

#include "ui/net/HttpTransport.h"

#include <QHash>
#include <QObject>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace talvo::core {
class QtTimers;
class Timers;
} // namespace talvo::core

namespace talvo::net {

// The whole exchange of an ordinary request.
inline constexpr int kAnswerTimeoutMs = 30'000;
// The longest silence of a streamed download, from its start or its last piece.
inline constexpr int kStreamIdleTimeoutMs = 30'000;
// What a streamed download may hold in memory before the receiver takes it.
inline constexpr qint64 kStreamReadBufferBytes = 256 * 1024;
// How long keep-alive requests may still run once the transport (or the program) is closing.
inline constexpr int kKeepAliveBoundMs = 1500;
// The failure message of a request that ran out of time (the error texts know it).
inline constexpr char kTimedOutMessage[] = "the request timed out";

class QtHttpTransport final : public QObject, public HttpTransport {
public:
    // `serviceBaseUrl`: the fixed base; its origin is the only one requests may go to. The
    // timeouts run on the system clock.
    explicit QtHttpTransport(const QString& serviceBaseUrl, QObject* parent = nullptr);
    // The timeouts run on `timers`, which must outlive the transport.
    QtHttpTransport(const QString& serviceBaseUrl, core::Timers& timers, QObject* parent = nullptr);
    ~QtHttpTransport() override;

    void send(const HttpRequest& request, const AbortSignal& abort, std::function<void(HttpResult)> done) override;

    // Keep-alive requests sent and not yet answered.
    int keepAliveInFlight() const;

private:
    struct Exchange;
    void armTimeout(const std::shared_ptr<Exchange>& exchange, int delayMs);
    // Hands the unanswered keep-alive exchanges over to the network manager, which lives on
    // (under the application object) until they finish or the bound has passed.
    void handOverKeepAlive();

    std::unique_ptr<core::QtTimers> m_ownTimers; // when none is injected
    core::Timers& m_timers;
    QNetworkAccessManager* m_network; // child of this object until handed over
    QString m_allowedOrigin;
    QHash<QNetworkReply*, std::shared_ptr<Exchange>> m_exchanges;
};

} // namespace talvo::net
