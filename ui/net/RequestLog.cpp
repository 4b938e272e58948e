/*
 * Wraps another transport and, only while debug lines are on, notes the start time. It writes one
 * line when the answer, the failure or the abort comes, whichever is first. The written flag on
 * the shared pending line keeps a second ending from logging again.
 */
#include "ui/net/RequestLog.h"

#include "ui/core/Timers.h"
#include "ui/net/NetLog.h"

#include <QUrl>

#include <algorithm>

namespace talvo::net {

namespace {

QString outcomeText(const RequestLogEntry& entry)
{
    switch (entry.end) {
    case RequestEnd::Answered: return QString::number(entry.status);
    case RequestEnd::Failed: return QStringLiteral("failed");
    case RequestEnd::Aborted: return QStringLiteral("aborted");
    }
    // Reached only for a value outside the enum, which gives an empty outcome.
    return {};
}

// What a request still needs for its line once it has left.
struct PendingLine final {
    RequestLogEntry entry;
    qint64 startMs = 0;
    bool written = false;

    void write(core::Timers& timers, RequestEnd end, int status)
    {
        if (written)
            return;
        written = true;
        entry.end = end;
        entry.status = status;
        entry.durationMs = timers.nowMs() - startMs;
        qCDebug(lcNet).noquote() << requestLogLine(entry);
    }
};

} // namespace

QString requestLogLine(const RequestLogEntry& entry)
{
    // Example: for "/candles?from=1#x" the earlier mark wins, giving "/candles".
    qsizetype pathEnd = entry.path.size();
    for (const QChar mark : {u'?', u'#'}) {
        const qsizetype at = entry.path.indexOf(mark);
        if (at >= 0)
            pathEnd = std::min(pathEnd, at);
    }
    return QString::fromLatin1(entry.method) + u' ' + entry.path.left(pathEnd) + u' ' + outcomeText(entry) + u' ' +
           QString::number(entry.durationMs) + QStringLiteral(" ms");
}

LoggedTransport::LoggedTransport(HttpTransport& inner, core::Timers& timers, const QString& baseUrl)
    : m_inner(inner)
    , m_timers(timers)
    , m_basePath(QUrl(baseUrl).path())
{
    // A base of "/api/" becomes "/api", so the stripped path keeps its leading slash.
    if (m_basePath.endsWith(u'/'))
        m_basePath.chop(1);
}

QString LoggedTransport::servicePath(const QUrl& url) const
{
    const QString path = url.path();
    // With an empty base, or a path outside the base, the whole path is logged.
    return !m_basePath.isEmpty() && path.startsWith(m_basePath) ? path.mid(m_basePath.size()) : path;
}

void LoggedTransport::send(const HttpRequest& request, const AbortSignal& abort, std::function<void(HttpResult)> done)
{
    // Checked per request, so turning debug lines on later affects only later requests.
    if (!lcNet().isDebugEnabled()) {
        m_inner.send(request, abort, std::move(done));
        return;
    }
    // The entry starts with the method and the service path; the end, status and duration are
    // filled in when the line is written.
    auto line = std::make_shared<PendingLine>(
        PendingLine{RequestLogEntry{request.method, servicePath(request.url)}, m_timers.nowMs(), false});
    std::weak_ptr<bool> alive = m_alive;
    // The lambdas capture the clock rather than this, so they never reach into the transport, and
    // they use the clock only after alive is checked.
    core::Timers& timers = m_timers;
    // Weak: a long-lived signal keeps its listeners after the answer, when the line is written.
    abort.onAbort([pending = std::weak_ptr<PendingLine>(line), alive, &timers] {
        const auto held = pending.lock();
        if (held && alive.lock())
            held->write(timers, RequestEnd::Aborted, 0);
    });
    m_inner.send(request, abort, [line, alive, &timers, done = std::move(done)](HttpResult result) {
        // The result is always passed on, whether it was logged or not.
        if (alive.lock()) {
            if (const auto* answer = std::get_if<HttpAnswer>(&result))
                line->write(timers, RequestEnd::Answered, answer->status);
            else
                line->write(timers, RequestEnd::Failed, 0);
        }
        done(std::move(result));
    });
}

} // namespace talvo::net
