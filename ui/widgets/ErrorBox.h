#pragma once
// How a page shows a failed load: a 429 as a status with the live countdown of the pause and no
// retry (the load resumes by itself); anything else as an alert, offline or generic, with
// "Try again" when the page gives a retry action.

#include "ui/net/ApiError.h"

#include <QWidget>

#include <functional>

namespace talvo::core {
class NetworkStatus;
}
namespace talvo::net {
class RateLimitCountdown;
}

namespace talvo::widgets {

class StateBox;

class ErrorBox final : public QWidget {
    Q_OBJECT
public:
    ErrorBox(net::RateLimitCountdown& countdown, const core::NetworkStatus& network, QWidget* parent = nullptr);

    void setError(const net::RequestError& error);
    // An empty action removes the "Try again" button.
    void setRetryAction(std::function<void()> retry);

    // Whether the box shows the pause (a status) rather than an alert.
    bool isRateLimitStatus() const;
    StateBox* box() const { return m_box; }

private:
    void refresh();

    net::RateLimitCountdown& m_countdown;
    const core::NetworkStatus& m_network;
    net::RequestError m_error;
    std::function<void()> m_retry;
    StateBox* m_box;
};

} // namespace talvo::widgets
