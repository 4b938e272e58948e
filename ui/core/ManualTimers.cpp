/*
 * Keeps armed timers by id, with a queue ordered by due time and then id. advance pops the
 * earliest due entry and moves the clock to it. It rearms or drops that timer before calling back,
 * so a callback that arms or cancels timers finds both tables already updated.
 */
#include "ui/core/ManualTimers.h"

#include <algorithm>

namespace talvo::core {

ManualTimers::ManualTimers(qint64 startMs)
    : m_nowMs(startMs)
{
}

TimerId ManualTimers::once(qint64 delayMs, std::function<void()> callback)
{
    // A negative delay is due at the current time and fires on the next advance.
    return add(m_nowMs + std::max<qint64>(0, delayMs), 0, std::move(callback));
}

TimerId ManualTimers::every(qint64 intervalMs, std::function<void()> callback)
{
    // An interval of at least 1 keeps a repeating timer from firing endlessly within one advance.
    const qint64 interval = std::max<qint64>(1, intervalMs);
    return add(m_nowMs + interval, interval, std::move(callback));
}

TimerId ManualTimers::add(qint64 dueMs, qint64 intervalMs, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    m_timers.emplace(id, Timer{dueMs, intervalMs, std::move(callback)});
    m_queue.emplace(dueMs, id);
    return id;
}

void ManualTimers::cancel(TimerId id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    m_queue.erase({found->second.dueMs, id});
    m_timers.erase(found);
}

void ManualTimers::advance(qint64 ms)
{
    const qint64 targetMs = m_nowMs + std::max<qint64>(0, ms);
    while (!m_queue.empty() && m_queue.begin()->first <= targetMs) {
        const auto [dueMs, id] = *m_queue.begin();
        m_queue.erase(m_queue.begin());
        m_nowMs = std::max(m_nowMs, dueMs);
        Timer& timer = m_timers.at(id);
        std::function<void()> callback = timer.callback;
        if (timer.intervalMs > 0) {
            // Rearming from the due time rather than the clock keeps the phase: a 100 ms timer
            // armed at time 0 and advanced by 250 fires at 100 and 200.
            timer.dueMs = dueMs + timer.intervalMs;
            m_queue.emplace(timer.dueMs, id);
        } else {
            m_timers.erase(id);
        }
        callback();
    }
    m_nowMs = targetMs;
}

} // namespace talvo::core
