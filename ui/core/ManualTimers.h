#pragma once
// Timers driven by hand, for tests: time stands still until advance() moves it, and every timer
// due on the way fires in time order (including timers armed by the callbacks it runs).

#include "ui/core/Timers.h"

#include <map>
#include <set>

namespace talvo::core {

class ManualTimers final : public Timers {
public:
    explicit ManualTimers(qint64 startMs = 1'700'000'000'000);

    qint64 nowMs() const override { return m_nowMs; }
    TimerId once(qint64 delayMs, std::function<void()> callback) override;
    TimerId every(qint64 intervalMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    // Moves time forward by `ms`, firing due timers in order.
    void advance(qint64 ms);
    // Jumps the clock without firing anything in between (a computer waking from sleep fires
    // its overdue timers on the next advance).
    void jump(qint64 ms) { m_nowMs += ms; }
    // Number of armed timers.
    int pending() const { return static_cast<int>(m_timers.size()); }

private:
    struct Timer {
        qint64 dueMs = 0;
        qint64 intervalMs = 0; // 0 for a one-shot timer
        std::function<void()> callback;
    };
    TimerId add(qint64 dueMs, qint64 intervalMs, std::function<void()> callback);

    qint64 m_nowMs;
    TimerId m_nextId = 1;
    std::map<TimerId, Timer> m_timers;
    std::set<std::pair<qint64, TimerId>> m_queue; // due time, id (ids break ties in arming order)
};

} // namespace talvo::core
