#pragma once
// Asks the service for its build information: every 30 minutes while the window is visible,
// on focus when the last ask is 5 minutes old, after a market comeback or a reconnection, with
// two retries (10 s, 60 s) after other failures. Only the newest ask's answer counts.

#include "ui/core/Timers.h"
#include "ui/frame/BuildInfo.h"
#include "ui/net/AbortSignal.h"

#include <QObject>

#include <optional>

namespace talvo::net {
class ServiceClient;
}

namespace talvo::frame {

class BuildPoller final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRegularMs = 1'800'000;
    static constexpr qint64 kMinGapMs = 30'000;
    static constexpr qint64 kFocusAgeMs = 300'000;
    static constexpr qint64 kFirstRetryMs = 10'000;
    static constexpr qint64 kSecondRetryMs = 60'000;

    BuildPoller(net::ServiceClient& client, core::Timers& timers, QObject* parent = nullptr);
    ~BuildPoller() override;

    // The stamp became shown or hidden; the first showing starts the polling.
    void setStampShown(bool shown);
    // The window's visibility and focus.
    void setWindowVisible(bool visible);
    void windowFocused();

    const std::optional<ServerBuildInfo>& server() const { return m_server; }
    bool lastAskFailed() const { return m_failed; }
    int asks() const { return m_asks; }

signals:
    void changed();

private:
    void ask();
    void trigger();
    void onAnswer(int number, const std::optional<ServerBuildInfo>& info, bool transient);
    void askWhenShown();

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    bool m_started = false;
    bool m_shown = false;
    bool m_visible = true;
    bool m_dueWhileHidden = false;
    std::optional<qint64> m_lastAskMs;
    int m_asks = 0;
    int m_retries = 0;
    bool m_inFlight = false;
    bool m_reconnectedInFlight = false;
    bool m_waitingForReconnect = false;
    bool m_armedForMarket = false;
    core::TimerId m_regular = 0;
    core::TimerId m_triggered = 0;
    core::TimerId m_retry = 0;
    std::optional<net::AbortController> m_request;
    std::optional<ServerBuildInfo> m_server;
    bool m_failed = false;
};

} // namespace talvo::frame
