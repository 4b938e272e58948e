#pragma once
// The pause's remaining whole seconds for display, updated at each second boundary and
// whenever the gate changes.

#include "ui/core/Timers.h"

#include <QObject>

namespace talvo::net {

class RateLimitGate;

class RateLimitCountdown final : public QObject {
    Q_OBJECT
public:
    RateLimitCountdown(RateLimitGate& gate, core::Timers& timers, QObject* parent = nullptr);
    ~RateLimitCountdown() override;

    // Seconds left, rounded up; 0 when the gate is open.
    int seconds() const { return m_seconds; }

signals:
    void changed(int seconds);

private:
    void update();

    RateLimitGate& m_gate;
    core::Timers& m_timers;
    core::TimerId m_timer = 0;
    int m_seconds = 0;
};

} // namespace talvo::net
