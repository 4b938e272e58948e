#pragma once
// Keyed request chains: each key runs one piece of work at a time, retried after 1, 3 and 10 s,
// parked after the fourth failure, timed out after 30 s, held while the rate-limit pause is on,
// and stopped (its request aborted) as soon as the owner no longer wants its key.

#include "ui/core/Timers.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace talvo::net {
class RateLimitGate;
}

namespace talvo::market {

enum class ChainState { Running, Paused, Waiting, Parked };
enum class Trouble { Retrying, Parked };

// The part of the time axis a chain serves, inclusive, in epoch seconds.
struct ChainRange final {
    qint64 from = std::numeric_limits<qint64>::min();
    qint64 to = std::numeric_limits<qint64>::max();
    bool overlaps(qint64 spanFrom, qint64 spanTo) const { return !(to < spanFrom || from > spanTo); }
};

// The failure a time-out counts as (shown as "The request timed out.").
net::RequestError requestTimedOut();

// One attempt of a chain as its task sees it. Copies share the attempt; only the first of
// succeed/fail counts, and nothing counts once the attempt was aborted, replaced or stopped.
class ChainAttempt final {
public:
    struct Core;
    explicit ChainAttempt(std::shared_ptr<Core> core);

    net::AbortSignal signal() const;
    bool aborted() const { return signal().aborted(); }
    // Restarts the 30 s time-out (a long archive load that still makes progress).
    void touch() const;
    void succeed() const;
    void fail(const net::RequestError& error) const;

private:
    std::shared_ptr<Core> m_core;
};

using ChainTask = std::function<void(const ChainAttempt&)>;

struct ChainOptions final {
    bool replace = false;
    std::function<void(const net::RequestError&)> onError;
    std::optional<ChainRange> range;
};

class RetryQueue final {
public:
    static constexpr std::array<qint64, 3> kRetryDelaysMs{1000, 3000, 10000};
    static constexpr qint64 kTimeoutMs = 30000;
    static constexpr qint64 kPokeGapMs = 3000;

    // `gate` may be null (no rate-limit pause); `changed` runs after every change of the chains.
    RetryQueue(core::Timers& timers, net::RateLimitGate* gate, std::function<void()> changed);
    ~RetryQueue();
    RetryQueue(const RetryQueue&) = delete;
    RetryQueue& operator=(const RetryQueue&) = delete;

    // Starts a chain unless one of the key exists; with `replace` the old one is stopped and the
    // new one keeps its failure count.
    void run(const QString& key, ChainTask task, ChainOptions options = {});
    // Restarts parked chains (all, or only `key`) whose last attempt began at least 3 s ago;
    // with a span, chains whose range misses it stay parked.
    void poke(std::optional<ChainRange> span = std::nullopt, const std::optional<QString>& key = std::nullopt);
    // Stops every chain whose key `keep` rejects.
    void retain(const std::function<bool(const QString&)>& keep);
    void stop(const QString& key);
    void clear();

    bool has(const QString& key) const { return m_chains.count(key) > 0; }
    std::optional<ChainState> stateOf(const QString& key) const;
    int failuresOf(const QString& key) const;
    QStringList keys() const;
    // Among the accepted chains that failed at least once: none → nothing, all parked →
    // Parked, else Retrying.
    std::optional<Trouble> trouble(const std::function<bool(const QString&)>& accept = {}) const;

private:
    struct Chain;
    friend class ChainAttempt;

    Chain* find(const QString& key, quint64 chainId);
    void attempt(const QString& key, quint64 chainId);
    void waitForGate(Chain& chain);
    void armTimeout(Chain& chain);
    void onSuccess(const QString& key, quint64 chainId, quint64 attemptId);
    void onFailure(const QString& key, quint64 chainId, quint64 attemptId, const net::RequestError& error,
                   bool timedOut);
    void halt(Chain& chain);
    void notify();

    core::Timers& m_timers;
    net::RateLimitGate* m_gate;
    std::function<void()> m_changed;
    std::map<QString, std::unique_ptr<Chain>> m_chains;
    quint64 m_nextId = 1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::market
