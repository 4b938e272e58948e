/*
 * Serves every HTTP request through one route table filled by the constructor, so the order in
 * which groups add routes decides which overlapping pattern wins. Each request passes the /api/v1
 * prefix check, then the fault injector, then the router, and is sent whole, streamed in pieces,
 * or after a delay. The market state created by the market routes is shared with the export, admin
 * indicator and admin market routes. Billing and Telegram ask the wallet-token routes whether a
 * user is linked.
 */
#include "devservice/DevService.h"

#include "devservice/AdminIndicatorRoutes.h"
#include "devservice/ExportRoutes.h"
#include "devservice/MarketRoutes.h"
#include "devservice/MetaRoutes.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace talvo::devservice {

namespace {

const QString kApiPrefix = QStringLiteral("/api/v1");

// Methods not listed become "UNKNOWN", so such requests match only routes added under that name.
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

// Writes the whole body at once, with a Content-Length of its size. It ignores filePath and
// delayMs, which answer() handles before calling here.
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

// Each read sends at most 256 KiB.
constexpr qint64 kStreamPieceBytes = 256 * 1024;
// Reading stops while 1 MiB or more waits in the socket, and resumes on the next bytesWritten.
constexpr qint64 kStreamHighWaterBytes = 1024 * 1024;

// An answer whose body goes out in pieces, each once the socket has taken most of the last: a
// file from disk (never read whole), or a body that a fault cuts off after some bytes.
struct BodyStream {
    // Shared so the connected lambdas, which hold the stream, keep the responder alive.
    std::shared_ptr<QHttpServerResponder> responder;
    // Becomes null once the socket is destroyed, which pump checks first.
    QPointer<QTcpSocket> socket;
    std::unique_ptr<QFile> file;
    QByteArray body;
    qint64 sent = 0;
    // The bytes to send: the whole body, or the cut point when cut is set.
    qint64 limit = 0;
    bool cut = false;
    QMetaObject::Connection written;
    QMetaObject::Connection gone;

    QByteArray nextPiece(qint64 size)
    {
        // A file is read on from its current position, while a body is sliced at the sent offset.
        if (file)
            return file->read(size);
        return body.mid(sent, size);
    }

    void end()
    {
        // Dropping both connections releases the lambdas that hold the stream, so it can be freed.
        QObject::disconnect(written);
        QObject::disconnect(gone);
        file.reset();
    }

    // Runs once at the start and again on every bytesWritten until the limit is reached.
    void pump()
    {
        if (!socket) {
            end();
            return;
        }
        while (sent < limit && socket->bytesToWrite() < kStreamHighWaterBytes) {
            const QByteArray piece = nextPiece(std::min(kStreamPieceBytes, limit - sent));
            if (piece.isEmpty()) {
                limit = sent; // the file ended early: what there is has gone out
                break;
            }
            responder->writeBody(piece);
            sent += piece.size();
        }
        // More remains, so the next bytesWritten resumes.
        if (sent < limit)
            return;
        // With no cut the answer is complete and the connection stays open.
        if (!cut) {
            end();
            return;
        }
        // With a cut, the socket is aborted only after its queue drains, so the client gets
        // exactly limit bytes, fewer than the Content-Length. Until then each bytesWritten calls
        // pump again.
        if (socket->bytesToWrite() == 0) {
            socket->abort();
            end();
        }
    }
};

// A negative cutAfterBytes means no cut.
void sendStreamed(QHttpServerResponder&& responder, const DevReply& reply, qint64 cutAfterBytes, QObject* context)
{
    auto stream = std::make_shared<BodyStream>();
    stream->responder = std::make_shared<QHttpServerResponder>(std::move(responder));
    stream->socket = stream->responder->socket();
    qint64 total = reply.body.size();
    if (!reply.filePath.isEmpty()) {
        stream->file = std::make_unique<QFile>(reply.filePath);
        if (!stream->file->open(QIODevice::ReadOnly)) {
            // A file that cannot be opened is answered with a 500 sent whole.
            send(*stream->responder, DevReply::error(500, QStringLiteral("internal"), QStringLiteral("file gone")));
            return;
        }
        total = stream->file->size();
    } else {
        stream->body = reply.body;
    }
    // A cut counts only below the full size. With a total of 1000, a cut at 400 sends 400 bytes,
    // while a cut at 1000 or more sends everything.
    stream->cut = cutAfterBytes >= 0 && cutAfterBytes < total;
    stream->limit = stream->cut ? cutAfterBytes : total;

    QHttpServerResponder& out = *stream->responder;
    out.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty())
        out.writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers)
        out.writeHeader(name, value);
    // The head always states the full size, even when the body will be cut short.
    out.writeHeader("Content-Length", QByteArray::number(total));
    out.writeBody(QByteArray()); // ends the head
    // With no socket only the head goes out.
    if (!stream->socket)
        return;
    // The connections use the service as their context, so they also end when the service is
    // destroyed.
    stream->written =
        QObject::connect(stream->socket, &QTcpSocket::bytesWritten, context, [stream] { stream->pump(); });
    stream->gone = QObject::connect(stream->socket, &QTcpSocket::disconnected, context, [stream] { stream->end(); });
    stream->pump();
}

} // namespace

DevService::DevService(QObject* parent)
    : QObject(parent)
{
    // Route groups are added in this order, which matters because the router answers with the
    // first match.
    addMetaRoutes(m_router);
    const std::shared_ptr<MarketState> market = addMarketRoutes(m_router, m_accounts, &m_developer);
    m_exports = std::make_unique<ExportRoutes>(m_accounts, market);
    m_exports->addRoutes(m_router);
    m_faults.addRoutes(m_router);
    m_accounts.addRoutes(m_router);
    // The audit recorder is set before the user settings routes are added.
    m_userSettings.setAuditRecorder(m_admin.recorder());
    m_userSettings.addRoutes(m_router);
    m_admin.addRoutes(m_router);
    m_indicatorAdmin = std::make_unique<AdminIndicatorRoutes>(m_accounts, m_admin.recorder(), *market);
    m_indicatorAdmin->serveCatalog(*market);
    m_indicatorAdmin->addRoutes(m_router);
    m_adminUsers.addRoutes(m_router);
    m_adminMarket = std::make_unique<AdminMarketRoutes>(m_accounts, market, m_admin.recorder());
    m_adminMarket->addRoutes(m_router);
    m_signIn.addRoutes(m_router);
    m_accountRoutes.addRoutes(m_router);
    m_billing.addRoutes(m_router);
    m_mailbox.addRoutes(m_router);
    m_developer.addRoutes(m_router);
    // The wallet token's plan counts wherever a plan does.
    m_billing.setWalletGrant([this](int userId) { return m_vesper.linked(userId); });
    // Telegram is allowed for a linked wallet, or when the user's "telegram" feature list is not
    // empty.
    m_telegram.setFeatureCheck([this](const DevUser& user) {
        return m_vesper.linked(user.id) || !user.features.value("telegram").toArray().isEmpty();
    });
    // The scopes are the user's "telegram" features, plus "core" and "fractal" for a linked
    // wallet, without duplicates.
    m_telegram.setScopes([this](const DevUser& user) {
        QStringList scopes;
        for (const QJsonValue& scope : user.features.value("telegram").toArray())
            scopes << scope.toString();
        if (m_vesper.linked(user.id))
            scopes << QStringLiteral("core") << QStringLiteral("fractal");
        scopes.removeDuplicates();
        return scopes;
    });
    m_vesper.addRoutes(m_router);
    m_telegram.addRoutes(m_router);
    // Every request goes through our own table, so unknown paths get the service's error body.
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        answer(request, std::move(responder));
    });
}

DevService::~DevService() = default;

quint16 DevService::listen(quint16 port)
{
    // Listens on the loopback address only, and returns the port QHttpServer reports.
    return m_server.listen(QHostAddress::LocalHost, port);
}

void DevService::answer(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    const QString path = request.url().path();
    // Paths outside the prefix get 404 before any fault is looked up. "/api/v1x" is refused too,
    // because only the bare prefix or the prefix plus "/" pass.
    if (path != kApiPrefix && !path.startsWith(kApiPrefix + u'/')) {
        send(responder, DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("Not found")));
        return;
    }
    // This decoded path is what faults are looked up by, while the router gets the percent-encoded
    // path so it can split before decoding.
    const QString apiPath = path.mid(kApiPrefix.size());
    const std::optional<FaultInjector::Fault> fault = m_faults.take(apiPath);
    if (fault && fault->stall) {
        // A stalled request is handed to the injector and gets no answer here.
        m_faults.hold(std::move(responder));
        return;
    }
    const DevReply reply =
        fault && fault->reply
            ? *fault->reply
            : m_router.dispatch(methodName(request.method()),
                                request.url().path(QUrl::FullyEncoded).mid(kApiPrefix.size()), request);
    const qint64 cutAfter = fault ? fault->cutAfterBytes : -1;
    // Files and cut bodies always go out streamed, and delays are not applied to them.
    if (!reply.filePath.isEmpty() || cutAfter >= 0) {
        sendStreamed(std::move(responder), reply, cutAfter, this);
        return;
    }
    // The longer of the reply's delay and the fault's delay is used.
    const int delayMs = std::max(reply.delayMs, fault ? fault->delayMs : 0);
    if (delayMs == 0) {
        send(responder, reply);
        return;
    }
    // A late answer; the client may have gone meanwhile.
    auto late = std::make_shared<QHttpServerResponder>(std::move(responder));
    QTimer::singleShot(delayMs, this, [late, socket = QPointer<QTcpSocket>(late->socket()), reply] {
        // The reply is sent only if the socket still exists when the timer fires.
        if (socket)
            send(*late, reply);
    });
}

} // namespace talvo::devservice
