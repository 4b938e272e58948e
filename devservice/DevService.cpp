#include "devservice/DevService.h"

#include "devservice/MetaRoutes.h"

#include <QHostAddress>
#include <QHttpServerResponder>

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
    DevReply reply;
    if (path == kApiPrefix || path.startsWith(kApiPrefix + u'/'))
        reply = m_router.dispatch(methodName(request.method()), path.mid(kApiPrefix.size()), request);
    else
        reply = DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    send(responder, reply);
}

} // namespace talvo::devservice
