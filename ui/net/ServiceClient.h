#pragma once
// The one request pipeline to the service: endpoint, credentials, renewal on 401, the
// rate-limit pause (failing at once, or waited out for callers that ask), error records and the
// process-wide events. Callers never talk HTTP.

#include "ui/net/ApiError.h"
#include "ui/net/BuildKind.h"
#include "ui/net/ConnectionTrackers.h"
#include "ui/net/Credentials.h"
#include "ui/net/HttpTransport.h"
#include "ui/net/RequestLog.h"
#include "ui/net/RequestOptions.h"

#include <QJsonValue>
#include <QObject>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace talvo::core {
class AppEvents;
class LocalStore;
class SecretStore;
class Timers;
} // namespace talvo::core

namespace talvo::net {

class RateLimitGate;
class TokenRenewal;

// The outcome of one request: a value (undefined for an empty body), or the body's bytes when
// the request asked for them unparsed, or an error.
struct RequestResult final {
    QJsonValue value = QJsonValue::Undefined;
    std::optional<RequestError> error;
    QByteArray body;
    bool ok() const { return !error.has_value(); }
    static RequestResult failure(RequestError error)
    {
        RequestResult result;
        result.error = std::move(error);
        return result;
    }
};

using RequestCallback = std::function<void(const RequestResult&)>;

struct RefreshOutcome final {
    enum class Kind { Ok, Limited, Offline, Ended };
    Kind kind = Kind::Ok;
    std::optional<RequestError> error; // Offline: the refresh's own failure
    QString code;                      // Ended: the service's code
};

struct ServiceClientDeps final {
    HttpTransport& transport;
    core::Timers& timers;
    core::LocalStore& store;
    core::AppEvents& events;
    RateLimitGate& gate;
    BuildKind build = BuildKind::Desktop;
    QString baseUrl;
    // Where the session token is kept; none keeps it in `store`.
    core::SecretStore* secrets = nullptr;
};

class ServiceClient final : public QObject {
    Q_OBJECT
public:
    explicit ServiceClient(ServiceClientDeps deps, QObject* parent = nullptr);
    ~ServiceClient() override;

    // Sends one request; `done` gets its outcome on a later turn of the event loop, unless the
    // request was aborted. With `options.waitOutPause` the rate-limit pause holds the request
    // instead of failing it.
    void request(const QByteArray& method, const QString& path, RequestOptions options, RequestCallback done);

    void get(const QString& path, Query query, AbortSignal signal, RequestCallback done);
    void post(const QString& path, std::optional<QJsonValue> body, RequestCallback done);
    void patch(const QString& path, std::optional<QJsonValue> body, RequestCallback done);
    void put(const QString& path, std::optional<QJsonValue> body, RequestCallback done);
    void del(const QString& path, std::optional<QJsonValue> body, RequestCallback done);

    // Single flight: while one refresh runs, every caller gets its outcome.
    void refreshToken(std::function<void(const RefreshOutcome&)> done);

    // The scheduler fed by successful refreshes (may be none).
    void setTokenRenewal(TokenRenewal* renewal) { m_renewal = renewal; }

    QString baseUrl() const { return m_deps.baseUrl; }
    BuildKind build() const { return m_deps.build; }
    Credentials& credentials() { return m_credentials; }
    // The pause itself, for units that schedule around it; a request that should wait it out
    // asks with RequestOptions::waitOutPause instead.
    RateLimitGate& gate() { return m_deps.gate; }
    core::AppEvents& events() { return m_deps.events; }
    // The transport under the pipeline (logged, origin-checked), for an exchange that must stay
    // outside it: a download streamed to a file, with no renewal and no pause.
    HttpTransport& transport() { return m_transport; }
    core::Timers& timers() { return m_deps.timers; }

private:
    struct Call;
    // Sends the call, or refuses it (or holds it) while the pause is on.
    void dispatch(std::shared_ptr<Call> call);
    void send(std::shared_ptr<Call> call, bool afterRenewal);
    // Fails the call with a 429, or holds it until the pause ends when it asked to wait.
    void refuse(const std::shared_ptr<Call>& call, const RequestError& error);
    void hold(const std::shared_ptr<Call>& call, const RequestError& reason);
    void resume(const std::shared_ptr<Call>& call);
    void release(const std::shared_ptr<Call>& call);
    void onAnswer(std::shared_ptr<Call> call, bool afterRenewal, const HttpAnswer& answer);
    void finishWithAnswer(const std::shared_ptr<Call>& call, const HttpAnswer& answer);
    void captureTokens(const QString& path, const QJsonValue& value);
    void finishRefresh(const RefreshOutcome& outcome);
    HttpRequest buildRequest(const Call& call) const;

    ServiceClientDeps m_deps;
    LoggedTransport m_transport; // every request goes out through it
    Credentials m_credentials;
    TokenRenewal* m_renewal = nullptr;
    ReconnectTracker m_reconnect;
    MarketOutageTracker m_marketOutage;
    std::vector<std::function<void(const RefreshOutcome&)>> m_refreshWaiters;
    bool m_refreshing = false;
    std::set<std::shared_ptr<Call>> m_held; // calls waiting for the pause to end
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// "?a=1&b=x%20y" from the members that have a value; empty when none has.
QString queryString(const Query& query);

// The ApiError of a failed answer.
ApiError apiErrorFromAnswer(const HttpAnswer& answer);

} // namespace talvo::net
