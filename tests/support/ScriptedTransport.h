#pragma once
// An HttpTransport for unit tests: requests are recorded and stay pending until the test
// answers them, in any order.

#include "ui/net/HttpTransport.h"

#include <QJsonValue>

#include <deque>
#include <memory>

namespace talvo::testing {

class ScriptedTransport final : public net::HttpTransport {
public:
    struct Pending {
        net::HttpRequest request;
        net::AbortSignal abort;
        std::function<void(net::HttpResult)> done;
        bool settled = false;
    };

    void send(const net::HttpRequest& request, const net::AbortSignal& abort,
              std::function<void(net::HttpResult)> done) override;

    // Every request sent so far, oldest first (answered ones included).
    const std::deque<std::shared_ptr<Pending>>& sent() const { return m_sent; }
    int sentCount() const { return static_cast<int>(m_sent.size()); }
    // Requests not yet answered or aborted.
    int pendingCount() const;
    const net::HttpRequest& request(int index) const { return m_sent.at(static_cast<size_t>(index))->request; }
    // Path and query of a request, below the base URL ("/candles?instrument=...").
    QString pathOf(int index) const;

    // Answers the oldest pending request (or the one at `index`).
    void answer(int status, const QByteArray& body = {}, net::HeaderList headers = {}, const QString& statusText = {});
    void answerJson(const QJsonValue& value, int status = 200);
    void answerAt(int index, net::HttpAnswer answer);
    void fail(const QString& message = QStringLiteral("connection refused"));

    // Answers every request arriving from now on with this function until cleared.
    void setAutoAnswer(std::function<net::HttpResult(const net::HttpRequest&)> answer)
    {
        m_autoAnswer = std::move(answer);
    }

private:
    int oldestPending() const;
    void settle(int index, net::HttpResult result);

    std::deque<std::shared_ptr<Pending>> m_sent;
    std::function<net::HttpResult(const net::HttpRequest&)> m_autoAnswer;
};

} // namespace talvo::testing
