#pragma once
// The estimate of the wizard's current export request (POST /exports/estimate). A request is
// known by its exact JSON text: asking for another one cancels the call still running, so a late
// answer of an older request is never shown. A 429 is held and sent again when the rate-limit
// pause ends; meanwhile the pause shows as the failure.

#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>

#include <optional>

namespace talvo::net {
class ServiceClient;
}

namespace talvo::exports {

struct Estimate final {
    qint64 columns = 0;
    qint64 rows = 0;
    std::optional<double> bytesEstimate;
    double secondsEstimate = 0;
    std::optional<qint64> fromMs;
    std::optional<qint64> toMs;
};

std::optional<Estimate> estimateFromJson(const QJsonValue& value);

class EstimateRequester final : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Loading, Ready, Failed };

    explicit EstimateRequester(net::ServiceClient& client, QObject* parent = nullptr);
    ~EstimateRequester() override;

    // Asks for the estimate of `request` unless it is the one already asked for.
    void request(const QByteArray& key, const QJsonObject& request);
    // Sends the current request again (after a failure).
    void retry();
    // Forgets the request and cancels its call.
    void clear();

    State state() const { return m_state; }
    const QByteArray& key() const { return m_key; }
    const std::optional<Estimate>& estimate() const { return m_estimate; }
    const std::optional<net::RequestError>& error() const { return m_error; }
    // The estimate of exactly `key` has arrived.
    bool readyFor(const QByteArray& key) const { return m_state == State::Ready && m_key == key; }

signals:
    void changed();

private:
    void send();
    void cancel();
    void setState(State state);

    net::ServiceClient& m_client;
    QByteArray m_key;
    QJsonObject m_request;
    State m_state = State::Idle;
    std::optional<Estimate> m_estimate;
    std::optional<net::RequestError> m_error;
    std::optional<net::AbortController> m_inFlight;
};

} // namespace talvo::exports
