/*
 * Records each request handed to send as a shared Pending entry and keeps it until the test
 * settles it through answer, answerJson, answerAt or fail, or until its abort signal fires.
 * answer, answerJson and fail take the oldest unsettled entry, while answerAt takes one by index.
 * settle marks an entry settled before it calls the entry's callback, so each entry gets at most
 * one result and later answers to it are ignored. With an auto-answer function set, send settles
 * the new request at once, before send returns.
 */
#include "tests/support/ScriptedTransport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace talvo::testing {

void ScriptedTransport::send(const net::HttpRequest& request, const net::AbortSignal& abort,
                             std::function<void(net::HttpResult)> done)
{
    // Shared so that the abort listener below can reach the entry that m_sent owns.
    auto pending = std::make_shared<Pending>(Pending{request, abort, std::move(done), false});
    m_sent.push_back(pending);
    // Weak: the signal keeps its listeners, and the request keeps its signal.
    abort.onAbort([weak = std::weak_ptr<Pending>(pending)] {
        // An abort only marks the entry settled: its done is never called, oldestPending skips it,
        // and a later answerAt on its index does nothing.
        if (const auto held = weak.lock())
            held->settled = true;
    });
    // The new entry is the last in m_sent, so its index is sentCount() - 1.
    if (m_autoAnswer)
        settle(sentCount() - 1, m_autoAnswer(request));
}

int ScriptedTransport::pendingCount() const
{
    int count = 0;
    for (const auto& pending : m_sent)
        count += pending->settled ? 0 : 1;
    return count;
}

QString ScriptedTransport::pathOf(int index) const
{
    // Everything up to and including the first "/api/v1" (7 characters) is dropped; e.g.
    // "/x/api/v1/candles" with query "instrument=A" gives "/candles?instrument=A". A path without
    // "/api/v1" is kept whole.
    const QUrl url = request(index).url;
    QString path = url.path();
    const int api = path.indexOf(QStringLiteral("/api/v1"));
    if (api >= 0)
        path = path.mid(api + 7);
    return url.hasQuery() ? path + u'?' + url.query(QUrl::FullyEncoded) : path;
}

int ScriptedTransport::oldestPending() const
{
    // Throws std::logic_error when nothing was sent or every entry is settled, so answering once
    // too often fails the test.
    for (size_t i = 0; i < m_sent.size(); ++i) {
        if (!m_sent[i]->settled)
            return static_cast<int>(i);
    }
    throw std::logic_error("no pending request to answer");
}

void ScriptedTransport::settle(int index, net::HttpResult result)
{
    // at() throws std::out_of_range for an index outside m_sent.
    const auto pending = m_sent.at(static_cast<size_t>(index));
    if (pending->settled)
        return;
    // Marked before done runs, so a callback that answers or sends again sees this entry as
    // settled.
    pending->settled = true;
    pending->done(std::move(result));
}

void ScriptedTransport::answer(int status, const QByteArray& body, net::HeaderList headers, const QString& statusText)
{
    answerAt(oldestPending(), net::HttpAnswer{status, statusText, std::move(headers), body});
}

void ScriptedTransport::answerJson(const QJsonValue& value, int status)
{
    // A value that is not an array goes through toObject, so a scalar such as a number is sent as
    // "{}".
    const QByteArray body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    answer(status, body, {{"Content-Type", "application/json"}});
}

void ScriptedTransport::answerAt(int index, net::HttpAnswer answer)
{
    settle(index, std::move(answer));
}

void ScriptedTransport::fail(const QString& message)
{
    settle(oldestPending(), net::NetworkFailure{message});
}

} // namespace talvo::testing
