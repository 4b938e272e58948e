#pragma once
// The one-line form of the rate-limit pause ("Too many requests — resuming in 4s"), for places that
// show a small status instead of a box; its owner shows it while the pause lasts.

#include <QLabel>

namespace talvo::net {
class RateLimitCountdown;
}

namespace talvo::widgets {

// "Too many requests — resuming in {s}s" while `seconds` is above 0, else "… — resuming…".
QString rateLimitLineText(int seconds);

class RateLimitLine final : public QLabel {
    Q_OBJECT
public:
    explicit RateLimitLine(net::RateLimitCountdown& countdown, QWidget* parent = nullptr);

private:
    void refresh();

    net::RateLimitCountdown& m_countdown;
};

} // namespace talvo::widgets
