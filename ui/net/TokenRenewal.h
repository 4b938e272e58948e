#pragma once
// Renews the session token ahead of its expiry: an hour before it lapses (not before an hour
// after it was issued), spread by a random jitter, checked on a 30-second tick that also notices
// a computer waking from sleep.

#include "ui/core/Timers.h"

#include <QObject>

#include <functional>
#include <optional>

namespace talvo::net {

class RateLimitGate;
class ServiceClient;

class TokenRenewal final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMarginMs = 3'600'000;
    static constexpr qint64 kEarliestAfterIssueMs = 3'600'000;
    static constexpr qint64 kJitterMs = 300'000;
    static constexpr qint64 kTickMs = 30'000;
    static constexpr qint64 kWakeGapMs = 90'000;
    static constexpr qint64 kRetryMs = 60'000;

    // `random` gives a uniform number in [0, 1) for the jitter.
    TokenRenewal(ServiceClient& client, core::Timers& timers, std::function<double()> random = {},
                 QObject* parent = nullptr);
    ~TokenRenewal() override;

    // Starts the 30-second tick.
    void install();
    // The token's remaining life and age as the service reported them.
    void learn(std::optional<double> expiresInS, std::optional<double> ageS);
    // Forgets all times: no renewal until the next learn().
    void stop();

    // Window focus, network online, page shown: run when the renewal window is open.
    void nudge();
    void setInView(bool visible);

    bool running() const { return m_running; }
    std::optional<qint64> expiresAtMs() const { return m_expiresAtMs; }
    // When the next renewal is due, if one is planned.
    std::optional<qint64> dueAtMs() const;

private:
    std::optional<qint64> windowOpensAtMs() const;
    void tick();
    void run();

    ServiceClient& m_client;
    core::Timers& m_timers;
    std::function<double()> m_random;
    std::optional<qint64> m_expiresAtMs;
    std::optional<qint64> m_openAtMs;
    qint64 m_jitterMs = 0;
    std::optional<qint64> m_retryAtMs;
    bool m_inView = true;
    qint64 m_lastTickMs = 0;
    bool m_running = false;
    core::TimerId m_tick = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::net
