#pragma once
// The clock and timers every unit takes instead of reading time itself, so tests can drive time.

#include <QtGlobal>

#include <functional>

namespace talvo::core {

using TimerId = quint64;

class Timers {
public:
    virtual ~Timers() = default;

    // Now, in epoch milliseconds (UTC).
    virtual qint64 nowMs() const = 0;
    // Runs `callback` once after `delayMs` (negative counts as 0). Ids are never 0.
    virtual TimerId once(qint64 delayMs, std::function<void()> callback) = 0;
    // Runs `callback` every `intervalMs` (at least 1) until cancelled.
    virtual TimerId every(qint64 intervalMs, std::function<void()> callback) = 0;
    // Cancels a timer; unknown, finished and 0 ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

} // namespace talvo::core
