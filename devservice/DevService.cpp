#include "devservice/DevService.h"

#include "devservice/MarketRoutes.h"
#include "devservice/MetaRoutes.h"

#include <QHostAddress>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace talvo::devservice {

namespace {

const QString kApiPrefix = QStringLiteral("/api/v1");

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "UNKNOWN";
    }
}

void send(QHttpServerResponder& responder, const DevReply& reply)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

} // namespace

DevService::DevService(QObject* parent)
    : QObject(parent)
{
    addMetaRoutes(m_router);
    addMarketRoutes(m_router, m_accounts);
    m_faults.addRoutes(m_router);
    m_accounts.addRoutes(m_router);
    m_userSettings.addRoutes(m_router);
    m_signIn.addRoutes(m_router);
    m_accountRoutes.addRoutes(m_router);
    m_billing.addRoutes(m_router);
    m_mailbox.addRoutes(m_router);
    // Every request goes through our own table, so unknown paths get the service's error body.
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        answer(request, std::move(responder));
    });
}

quint16 DevService::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void DevService::answer(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    const QString path = request.url().path();
    if (path != kApiPrefix && !path.startsWith(kApiPrefix + u'/')) {
        send(responder, DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("Not found")));
        return;
    }
    const QString apiPath = path.mid(kApiPrefix.size());
    const std::optional<FaultInjector::Fault> fault = m_faults.take(apiPath);
    if (fault && fault->stall) {
        m_faults.hold(std::move(responder));
        return;
    }
    const DevReply reply =
        fault && fault->reply ? *fault->reply : m_router.dispatch(methodName(request.method()), apiPath, request);
    if (!fault || fault->delayMs == 0) {
        send(responder, reply);
        return;
    }
    // A late answer; the client may have gone meanwhile.
    auto late = std::make_shared<QHttpServerResponder>(std::move(responder));
    QTimer::singleShot(fault->delayMs, this, [late, socket = QPointer<QTcpSocket>(late->socket()), reply] {
        if (socket)
            send(*late, reply);
    });
}

} // namespace talvo::devservice
