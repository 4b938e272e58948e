#include "ui/net/QtHttpTransport.h"

#include "ui/core/QtTimers.h"
#include "ui/net/Endpoint.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace talvo::net {

namespace {

// Failures of the connection or of the HTTP framing, as opposed to an answer's own status.
bool brokenTransfer(QNetworkReply::NetworkError error)
{
    constexpr int kLastConnectionError = 99; // QNetworkReply numbers connection errors 1 … 99
    return (error > QNetworkReply::NoError && error <= kLastConnectionError) ||
           error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError;
}

} // namespace

struct QtHttpTransport::Exchange {
    QPointer<QNetworkReply> reply;
    std::function<void(HttpResult)> done;
    bool keepAlive = false;
    bool streamed = false;
    bool settled = false; // answered, aborted by the caller, or given up
    bool timedOut = false;
    core::TimerId timeout = 0;

    // Delivers how the reply ended, once; touches nothing of the transport, which may be gone.
    void finish()
    {
        if (reply)
            reply->deleteLater();
        if (settled || !reply)
            return;
        settled = true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (timedOut || !status.isValid()) {
            done(NetworkFailure{timedOut ? QString::fromLatin1(kTimedOutMessage) : reply->errorString()});
            return;
        }
        // A stream whose connection broke after the head came is no whole answer: the pieces
        // handed over so far are all there is.
        if (streamed && brokenTransfer(reply->error())) {
            done(NetworkFailure{reply->errorString()});
            return;
        }
        HttpAnswer answer;
        answer.status = status.toInt();
        answer.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            answer.headers.append({name, value});
        answer.body = reply->readAll();
        done(std::move(answer));
    }
};

QtHttpTransport::QtHttpTransport(const QString& serviceBaseUrl, QObject* parent)
    : QObject(parent)
    , m_ownTimers(std::make_unique<core::QtTimers>())
    , m_timers(*m_ownTimers)
    , m_network(new QNetworkAccessManager(this))
    , m_allowedOrigin(originOf(serviceBaseUrl))
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtHttpTransport::QtHttpTransport(const QString& serviceBaseUrl, core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_network(new QNetworkAccessManager(this))
    , m_allowedOrigin(originOf(serviceBaseUrl))
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtHttpTransport::~QtHttpTransport()
{
    handOverKeepAlive();
}

int QtHttpTransport::keepAliveInFlight() const
{
    return static_cast<int>(std::count_if(m_exchanges.cbegin(), m_exchanges.cend(), [](const auto& exchange) {
        return exchange->keepAlive && !exchange->settled;
    }));
}

void QtHttpTransport::armTimeout(const std::shared_ptr<Exchange>& exchange, int delayMs)
{
    m_timers.cancel(exchange->timeout);
    std::weak_ptr<Exchange> weak = exchange;
    exchange->timeout = m_timers.once(delayMs, [weak] {
        const auto expired = weak.lock();
        if (!expired || expired->settled || !expired->reply)
            return;
        expired->timeout = 0;
        expired->timedOut = true;
        expired->reply->abort(); // finishes the reply, which reports the timeout
    });
}

void QtHttpTransport::send(const HttpRequest& request, const AbortSignal& abort, std::function<void(HttpResult)> done)
{
    if (m_allowedOrigin.isEmpty() || originOf(request.url.toString()) != m_allowedOrigin) {
        // Refused before anything leaves the computer; answered on a later turn like any failure.
        QTimer::singleShot(0, this, [abort, done = std::move(done)] {
            if (!abort.aborted())
                done(NetworkFailure{QStringLiteral("refused: not the service's origin")});
        });
        return;
    }
    if (abort.aborted())
        return;

    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = request.hasBody ? m_network->sendCustomRequest(networkRequest, request.method, request.body)
                                           : m_network->sendCustomRequest(networkRequest, request.method);
    auto exchange = std::make_shared<Exchange>();
    exchange->reply = reply;
    exchange->done = std::move(done);
    exchange->keepAlive = request.keepAlive;
    exchange->streamed = static_cast<bool>(request.onChunk);
    m_exchanges.insert(reply, exchange);
    armTimeout(exchange, exchange->streamed ? kStreamIdleTimeoutMs : kAnswerTimeoutMs);

    abort.onAbort([weak = std::weak_ptr<Exchange>(exchange)] {
        const auto aborted = weak.lock();
        if (!aborted || aborted->settled)
            return;
        aborted->settled = true;
        if (aborted->reply)
            aborted->reply->abort();
    });
    if (request.onChunk) {
        // The network reads ahead at most this much of a stream the receiver has not taken yet.
        reply->setReadBufferSize(kStreamReadBufferBytes);
        connect(reply, &QNetworkReply::readyRead, this, [this, exchange, onChunk = request.onChunk] {
            if (exchange->settled || !exchange->reply)
                return;
            armTimeout(exchange, kStreamIdleTimeoutMs);
            if (exchange->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 2)
                onChunk(exchange->reply->readAll());
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply, exchange] {
        m_exchanges.remove(reply);
        m_timers.cancel(exchange->timeout);
        exchange->timeout = 0;
        exchange->finish();
    });
}

void QtHttpTransport::handOverKeepAlive()
{
    const auto exchanges = std::exchange(m_exchanges, {});
    int handedOver = 0;
    for (const std::shared_ptr<Exchange>& exchange : exchanges) {
        m_timers.cancel(exchange->timeout);
        exchange->timeout = 0;
        if (!exchange->reply)
            continue;
        // The transport's own connections end with it; the reply reports to the manager from now on.
        disconnect(exchange->reply, nullptr, this, nullptr);
        if (!exchange->keepAlive || exchange->settled) {
            exchange->settled = true;
            exchange->reply->abort();
            continue;
        }
        ++handedOver;
        connect(exchange->reply, &QNetworkReply::finished, m_network, [exchange] { exchange->finish(); });
    }
    if (handedOver == 0 || !QCoreApplication::instance())
        return; // the manager goes with this object, aborting whatever is left

    QNetworkAccessManager* network = m_network;
    network->setParent(QCoreApplication::instance());
    auto remaining = std::make_shared<int>(handedOver);
    for (const std::shared_ptr<Exchange>& exchange : exchanges) {
        if (exchange->keepAlive && exchange->reply && !exchange->settled)
            connect(exchange->reply, &QNetworkReply::finished, network, [network, remaining] {
                if (--*remaining == 0)
                    network->deleteLater();
            });
    }
    // Past the bound the manager goes anyway, and the requests it still holds with it.
    QTimer::singleShot(kKeepAliveBoundMs, network, [network] { network->deleteLater(); });
}

} // namespace talvo::net
