/*
 * Holds the pause's end time on the injected clock and arms one timer at that end; when the timer
 * fires it drains the queued waiters in order. A shared alive flag lets the returned cancel
 * functions and the drain loop notice that the gate has been destroyed.
 */
#include "ui/net/RateLimitGate.h"

#include <cmath>

namespace talvo::net {

RateLimitGate::RateLimitGate(core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
{
}

RateLimitGate::~RateLimitGate()
{
    *m_alive = false;
    m_timers.cancel(m_timer);
}

qint64 RateLimitGate::remainingMs() const
{
    return std::max<qint64>(0, m_endMs - m_timers.nowMs());
}

int RateLimitGate::remainingSeconds() const
{
    return static_cast<int>((remainingMs() + 999) / 1000);
}

void RateLimitGate::close(double seconds)
{
    // Example: 0.2 becomes 1 s, NaN or -3 becomes 5 s, and 2.5 stays 2.5 s; the end is then
    // rounded up to a whole millisecond.
    const double wait = std::isfinite(seconds) && seconds >= 0 ? std::max(1.0, seconds) : 5.0;
    const qint64 endMs = m_timers.nowMs() + static_cast<qint64>(std::ceil(wait * 1000.0));
    if (endMs <= m_endMs)
        return;
    m_endMs = endMs;
    arm();
    emit changed();
}

void RateLimitGate::arm()
{
    m_timers.cancel(m_timer);
    m_timer = m_timers.once(remainingMs(), [this] { onTimer(); });
}

void RateLimitGate::onTimer()
{
    m_timer = 0;
    if (blocked()) {
        arm(); // the end moved while the timer ran
        return;
    }
    emit changed();
    std::weak_ptr<bool> alive = m_alive;
    // Rechecks alive and blocked on each pass, because a callback may destroy the gate or close it
    // again. In that case the rest stay queued for the next opening.
    while (!m_waiters.empty() && alive.lock() && !blocked()) {
        std::function<void()> callback = std::move(m_waiters.front().callback);
        m_waiters.pop_front();
        callback();
    }
}

RateLimitGate::CancelFn RateLimitGate::whenOpen(std::function<void()> callback)
{
    std::weak_ptr<bool> alive = m_alive;
    if (!blocked()) {
        const core::TimerId id = m_timers.once(0, std::move(callback));
        return [this, alive, id] {
            if (alive.lock())
                m_timers.cancel(id);
        };
    }
    const quint64 id = m_nextWaiter++;
    m_waiters.push_back({id, std::move(callback)});
    return [this, alive, id] {
        if (!alive.lock())
            return;
        // Cancelling a waiter that has already run finds nothing and does nothing.
        m_waiters.remove_if([id](const Waiter& waiter) { return waiter.id == id; });
    };
}

} // namespace talvo::net
