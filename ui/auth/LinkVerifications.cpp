/*
 * Keeps a process-wide table from token to a shared Verification record. The first verifyLinkOnce
 * for a token sends the request and queues its callback; later calls either get the stored result
 * at once or join the queue. When the answer comes, a link decision is stored, while any other
 * failure drops the entry so the next call sends again. Either way, every queued callback is
 * called with that result.
 */
#include "ui/auth/LinkVerifications.h"

#include "ui/net/HttpStatus.h"

#include <QHash>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

namespace talvo::auth {

namespace {

// result is set only for a link decision; waiters holds the callbacks queued while the request is
// out.
struct Verification {
    std::optional<net::RequestResult> result;
    std::vector<net::RequestCallback> waiters;
};

QHash<QString, std::shared_ptr<Verification>>& verifications()
{
    // A function-local static, created on first use and kept for the whole process.
    static QHash<QString, std::shared_ptr<Verification>> table;
    return table;
}

} // namespace

bool isLinkDecision(const net::RequestResult& result)
{
    if (result.ok())
        return true;
    const net::RequestError& error = *result.error;
    // For example, 404 counts as a decision, while 408, 429, 500 and 503 do not, and neither does
    // an error that is not an API answer.
    return error.isApi() && error.api.status < net::http::kInternalServerError &&
           error.api.status != net::http::kTooManyRequests && error.api.status != net::http::kRequestTimeout;
}

void verifyLinkOnce(net::ServiceClient& client, const QString& token, net::RequestCallback done)
{
    // operator[] inserts an empty pointer for an unseen token, and the null check below treats
    // that as the first ask.
    std::shared_ptr<Verification>& entry = verifications()[token];
    if (entry) {
        if (entry->result)
            done(*entry->result);
        else
            entry->waiters.push_back(std::move(done));
        return;
    }
    entry = std::make_shared<Verification>();
    entry->waiters.push_back(std::move(done));
    const QJsonObject body{{"token", token}, {"client", net::clientKind(client.build())}};
    client.post(QStringLiteral("/auth/link/verify"), body,
                [token, verification = entry](const net::RequestResult& result) {
                    if (isLinkDecision(result))
                        verification->result = result;
                    else if (verifications().value(token) == verification)
                        verifications().remove(token); // the next ask sends it again
                    // The waiters are moved out before being called, so a waiter that asks again
                    // for the same token meets the new table state: the stored result after a
                    // decision, or a fresh request after a removal.
                    const std::vector<net::RequestCallback> waiters = std::move(verification->waiters);
                    verification->waiters.clear();
                    for (const net::RequestCallback& waiter : waiters)
                        waiter(result);
                });
}

int verifiedLinkCount()
{
    return static_cast<int>(verifications().size());
}

} // namespace talvo::auth
