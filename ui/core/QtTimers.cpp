/*
 * Implements the timer interface on the Qt event loop. Each timer is a QTimer child of this
 * object, stored in a table under an id from a counter so that cancel can find it. A one-shot
 * timer removes itself from the table just before its callback runs. A repeating timer stays until
 * it is cancelled.
 */
#include "ui/core/QtTimers.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace talvo::core {

QtTimers::QtTimers(QObject* parent)
    : QObject(parent)
{
}

QtTimers::~QtTimers() = default;

qint64 QtTimers::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

TimerId QtTimers::once(qint64 delayMs, std::function<void()> callback)
{
    // A negative delay is clamped to 0, so once(-5, f) schedules f with a zero interval.
    return start(std::max<qint64>(0, delayMs), false, std::move(callback));
}

TimerId QtTimers::every(qint64 intervalMs, std::function<void()> callback)
{
    // The interval is clamped to at least 1 ms, so a repeating timer never runs with a zero
    // interval.
    return start(std::max<qint64>(1, intervalMs), true, std::move(callback));
}

TimerId QtTimers::start(qint64 delayMs, bool repeat, std::function<void()> callback)
{
    // Ids start at 1 and only grow, so 0 is never issued and cancel(0) finds nothing.
    const TimerId id = m_nextId++;
    auto* timer = new QTimer(this); // owned by this object; removed from the table when done
    timer->setSingleShot(!repeat);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::chrono::milliseconds(delayMs));
    connect(timer, &QTimer::timeout, this, [this, id, repeat, callback = std::move(callback)] {
        // The table is cleared before the callback runs, so the callback can start or cancel
        // timers against an up-to-date table. deleteLater keeps the QTimer alive until this slot
        // returns.
        if (!repeat)
            cancel(id);
        callback();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void QtTimers::cancel(TimerId id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    found->second->stop();
    found->second->deleteLater();
    m_timers.erase(found);
}

} // namespace talvo::core
