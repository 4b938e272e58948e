/*
 * Keeps the list of injected faults and the requests deliberately left unanswered, and serves the
 * /dev/faults routes that manage both. parse turns a POST body into a Fault. take gives out the
 * first fault whose prefix matches a request's path and uses up one of its count. hold keeps a
 * stalled request's responder until its client disconnects.
 */
#include "devservice/FaultInjector.h"

#include <QJsonDocument>

namespace talvo::devservice {

namespace {
const QString kDevPrefix = QStringLiteral("/dev/");
constexpr int kMaxDelayMs = 120'000;
} // namespace

std::optional<FaultInjector::Fault> FaultInjector::take(const QString& path)
{
    // Development paths never take a fault, so tests can always list or clear faults.
    if (path.startsWith(kDevPrefix))
        return std::nullopt;
    // Faults are tried in the order they were added and the first matching prefix wins, so a broad
    // prefix added earlier shadows a narrower one added later.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (!path.startsWith(it->pathPrefix))
            continue;
        // The copy is taken before the decrement, so the returned fault keeps the count it had. At
        // zero the entry is erased, and the iterator isn't used after that.
        Fault fault = *it;
        if (--it->remaining <= 0)
            m_faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

std::optional<FaultInjector::Fault> FaultInjector::parse(const QJsonObject& body, QString& problem)
{
    Fault fault;
    fault.pathPrefix = body.value("path").toString();
    if (!fault.pathPrefix.startsWith(u'/')) {
        problem = QStringLiteral("path must begin with /");
        return std::nullopt;
    }
    // count defaults to 1 and cut_after_bytes to -1, never cut.
    fault.remaining = body.value("count").toInt(1);
    fault.stall = body.value("stall").toBool(false);
    fault.delayMs = body.value("delay_ms").toInt(0);
    fault.cutAfterBytes = qint64(body.value("cut_after_bytes").toDouble(-1));
    if (fault.remaining < 1 || fault.delayMs < 0 || fault.delayMs > kMaxDelayMs) {
        problem = QStringLiteral("count must be 1 or more and delay_ms 0 … 120000");
        return std::nullopt;
    }
    const int status = body.value("status").toInt(0);
    // Status 0 means no replacement answer. Then a delay, a stall or a cut is required, since a
    // fault with none of them would change nothing.
    if (status != 0) {
        if (status < 200 || status > 599) {
            problem = QStringLiteral("status must be 200 … 599");
            return std::nullopt;
        }
        DevReply reply;
        // A string body is sent as text/plain with the status; otherwise an error body is built,
        // with code "internal" and message "injected fault" when the request gives none.
        if (body.value("body").isString()) {
            reply = DevReply::json(QJsonObject{}, status);
            reply.body = body.value("body").toString().toUtf8();
            reply.contentType = "text/plain";
        } else {
            const QJsonObject error = body.value("error").toObject();
            reply = DevReply::error(status, error.value("code").toString(QStringLiteral("internal")),
                                    error.value("message").toString(QStringLiteral("injected fault")),
                                    error.value("details"));
        }
        const QJsonObject headers = body.value("headers").toObject();
        // Header values pass through QVariant, so a number such as 3 is sent as "3".
        for (auto it = headers.begin(); it != headers.end(); ++it)
            reply.headers.append({it.key().toUtf8(), it.value().toVariant().toString().toUtf8()});
        fault.reply = std::make_shared<const DevReply>(std::move(reply));
    } else if (fault.delayMs == 0 && !fault.stall && fault.cutAfterBytes < 0) {
        problem = QStringLiteral("give a status, a delay_ms, a stall, a cut_after_bytes, or a status with a delay_ms");
        return std::nullopt;
    }
    return fault;
}

void FaultInjector::hold(QHttpServerResponder&& responder)
{
    // Pruning here keeps the held list from growing with clients that have already left.
    stalledCount(); // forgets the ones whose client has gone
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The QPointer turns null when the socket is destroyed, which stalledCount treats like a
    // disconnect.
    m_stalled.push_back(Stalled{held, QPointer<QTcpSocket>(held->socket())});
}

int FaultInjector::stalledCount()
{
    std::erase_if(m_stalled, [](const Stalled& stalled) {
        return !stalled.socket || stalled.socket->state() != QAbstractSocket::ConnectedState;
    });
    return static_cast<int>(m_stalled.size());
}

void FaultInjector::addRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/dev/faults/stalled"), [this](const DevRequest&) {
        return DevReply::json(QJsonObject{{"count", stalledCount()}});
    });
    router.add("POST", QStringLiteral("/dev/faults"), [this](const DevRequest& request) {
        const QJsonDocument document = QJsonDocument::fromJson(request.http.body());
        QString problem = QStringLiteral("the body must be a JSON object");
        // A body that isn't a JSON object keeps the default problem message.
        std::optional<Fault> fault = document.isObject() ? parse(document.object(), problem) : std::nullopt;
        if (!fault)
            return DevReply::error(400, QStringLiteral("bad_request"), problem);
        m_faults.push_back(*fault);
        return DevReply::empty(204);
    });
    router.add("DELETE", QStringLiteral("/dev/faults"), [this](const DevRequest&) {
        // Clears the faults only; requests already stalled stay held.
        m_faults.clear();
        return DevReply::empty(204);
    });
}

} // namespace talvo::devservice
