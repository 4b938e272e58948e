#pragma once
// Timers on the Qt event loop and the system clock: the program's implementation.

#include "ui/core/Timers.h"

#include <QObject>

#include <unordered_map>

class QTimer;

namespace talvo::core {

class QtTimers final : public QObject, public Timers {
public:
    explicit QtTimers(QObject* parent = nullptr);
    ~QtTimers() override;

    qint64 nowMs() const override;
    TimerId once(qint64 delayMs, std::function<void()> callback) override;
    TimerId every(qint64 intervalMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    TimerId start(qint64 delayMs, bool repeat, std::function<void()> callback);

    TimerId m_nextId = 1;
    std::unordered_map<TimerId, QTimer*> m_timers;
};

} // namespace talvo::core
