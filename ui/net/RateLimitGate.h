#pragma once
// The process-wide pause after a 429: until it ends, every request outside the sign-in paths
// fails at once without being sent. Loaders queue work with whenOpen() to resume by themselves.

#include "ui/core/Timers.h"

#include <QObject>

#include <functional>
#include <list>

namespace talvo::net {

class RateLimitGate final : public QObject {
    Q_OBJECT
public:
    explicit RateLimitGate(core::Timers& timers, QObject* parent = nullptr);
    ~RateLimitGate() override;

    qint64 remainingMs() const;
    bool blocked() const { return remainingMs() > 0; }
    // Whole seconds left, rounded up; 0 when open.
    int remainingSeconds() const;

    // Closes for `seconds` (a finite non-negative number, raised to at least 1; anything else
    // counts as 5). The end only ever moves later.
    void close(double seconds);

    using CancelFn = std::function<void()>;
    // Runs `callback` when the gate is open: on the next timer turn if open now, else queued
    // until it opens. The returned function cancels it.
    CancelFn whenOpen(std::function<void()> callback);

signals:
    // The gate closed, its end moved, or it opened.
    void changed();

private:
    struct Waiter {
        quint64 id;
        std::function<void()> callback;
    };
    void arm();
    void onTimer();

    core::Timers& m_timers;
    qint64 m_endMs = 0;
    core::TimerId m_timer = 0;
    quint64 m_nextWaiter = 1;
    std::list<Waiter> m_waiters;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::net
