/*
 * Mirrors the gate's remaining whole seconds. Each update cancels and re-arms a single one-shot
 * timer, so the count ticks down without polling on a fixed interval.
 */
#include "ui/net/RateLimitCountdown.h"

#include "ui/net/RateLimitGate.h"

namespace talvo::net {

RateLimitCountdown::RateLimitCountdown(RateLimitGate& gate, core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_gate(gate)
    , m_timers(timers)
{
    connect(&m_gate, &RateLimitGate::changed, this, &RateLimitCountdown::update);
    update();
}

RateLimitCountdown::~RateLimitCountdown()
{
    m_timers.cancel(m_timer);
}

void RateLimitCountdown::update()
{
    m_timers.cancel(m_timer);
    m_timer = 0;
    const int seconds = m_gate.remainingSeconds();
    // Emits only when the rounded value moves, so a gate change within the same second stays
    // silent.
    if (seconds != m_seconds) {
        m_seconds = seconds;
        emit changed(seconds);
    }
    const qint64 remainingMs = m_gate.remainingMs();
    if (remainingMs > 0) {
        // Wake at the next whole-second boundary of the remaining time.
        const qint64 untilBoundaryMs = remainingMs % 1000 == 0 ? 1000 : remainingMs % 1000;
        // Example: with 2300 ms left the display shows 3; the timer wakes after 300 ms, when 2000
        // remain and it shows 2. With exactly 2000 left it waits a full second.
        m_timer = m_timers.once(untilBoundaryMs, [this] { update(); });
    }
}

} // namespace talvo::net
