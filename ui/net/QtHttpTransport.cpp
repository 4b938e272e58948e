#include "ui/net/QtHttpTransport.h"

#include "ui/net/Endpoint.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace talvo::net {

QtHttpTransport::QtHttpTransport(const QString& serviceBaseUrl, QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_allowedOrigin(originOf(serviceBaseUrl))
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtHttpTransport::~QtHttpTransport() = default;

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
    auto settled = std::make_shared<bool>(false);
    abort.onAbort([reply = QPointer<QNetworkReply>(reply), settled] {
        *settled = true;
        if (reply)
            reply->abort();
    });
    if (request.onChunk) {
        connect(reply, &QNetworkReply::readyRead, reply, [reply, onChunk = request.onChunk, settled] {
            if (!*settled && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 2)
                onChunk(reply->readAll());
        });
    }
    connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done), settled] {
        reply->deleteLater();
        if (*settled)
            return;
        *settled = true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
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
    });
}

} // namespace talvo::net
