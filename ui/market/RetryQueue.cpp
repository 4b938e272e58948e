/*
 * Runs keyed retry chains kept in a map from key to chain, with one attempt per chain at a time.
 * Each attempt gets a shared Core, which both the task's ChainAttempt copies and the chain point
 * to. Every callback looks the chain up again by key, chain id and attempt id, so results from a
 * stopped, replaced or superseded attempt find nothing and are dropped. Timers drive the retries
 * and the time-outs, and the optional gate holds chains while the rate-limit pause is on. Owner
 * callbacks (`changed`, `onError`) can stop chains or destroy the queue, so each one is followed
 * by a check of the weak `alive` pointer and a fresh lookup.
 */
#include "ui/market/RetryQueue.h"

#include "ui/net/RateLimitGate.h"

namespace talvo::market {

// The failure handed to onFailure when an attempt's 30 s timer fires, so a time-out counts like
// any other failure.
net::RequestError requestTimedOut()
{
    return net::RequestError::network(QStringLiteral("the request timed out"));
}

// The first of succeed, fail, the time-out or halt sets `settled`, and every later call then
// returns early. `alive` lets an attempt that outlives the queue do nothing instead of reaching
// through `queue`.
struct ChainAttempt::Core {
    std::weak_ptr<bool> alive;
    RetryQueue* queue = nullptr;
    QString key;
    quint64 chainId = 0;
    quint64 attemptId = 0;
    net::AbortController controller;
    bool settled = false;
};

// `id` tells a replacement chain apart from the one it replaced under the same key. `attemptId`
// rises with each attempt, so timers and results of older attempts can be matched and ignored.
struct RetryQueue::Chain {
    QString key;
    quint64 id = 0;
    ChainTask task;
    ChainOptions options;
    ChainState state = ChainState::Running;
    int failures = 0;
    qint64 lastTryMs = 0;
    quint64 attemptId = 0;
    std::shared_ptr<ChainAttempt::Core> current;
    core::TimerId retryTimer = 0;
    core::TimerId timeoutTimer = 0;
    std::function<void()> cancelGateWait;
};

ChainAttempt::ChainAttempt(std::shared_ptr<Core> core)
    : m_core(std::move(core))
{
}

net::AbortSignal ChainAttempt::signal() const
{
    return m_core->controller.signal();
}

void ChainAttempt::touch() const
{
    if (m_core->settled || aborted() || m_core->alive.expired())
        return;
    // Re-arms only when the chain found is still this chain and this attempt; otherwise a late
    // touch would restart a newer attempt's time-out.
    if (RetryQueue::Chain* chain = m_core->queue->find(m_core->key, m_core->chainId);
        chain && chain->attemptId == m_core->attemptId)
        m_core->queue->armTimeout(*chain);
}

void ChainAttempt::succeed() const
{
    if (m_core->settled || aborted() || m_core->alive.expired())
        return;
    // Settled before calling out, so a re-entrant succeed or fail from inside onSuccess does
    // nothing.
    m_core->settled = true;
    m_core->queue->onSuccess(m_core->key, m_core->chainId, m_core->attemptId);
}

void ChainAttempt::fail(const net::RequestError& error) const
{
    if (m_core->settled || aborted() || m_core->alive.expired())
        return;
    // A failure after abort() is ignored by the check above, so a time-out is never counted twice.
    m_core->settled = true;
    m_core->queue->onFailure(m_core->key, m_core->chainId, m_core->attemptId, error, false);
}

RetryQueue::RetryQueue(core::Timers& timers, net::RateLimitGate* gate, std::function<void()> changed)
    : m_timers(timers)
    , m_gate(gate)
    , m_changed(std::move(changed))
{
}

RetryQueue::~RetryQueue()
{
    *m_alive = false;
    // Cancels each chain's timers and gate wait and aborts its unsettled attempt. Timer callbacks
    // can no longer reach the dead queue.
    for (auto& entry : m_chains)
        halt(*entry.second);
}

void RetryQueue::run(const QString& key, ChainTask task, ChainOptions options)
{
    int failures = 0;
    if (auto it = m_chains.find(key); it != m_chains.end()) {
        // Without `replace` a running chain of the key is left as it is and the new task is
        // dropped.
        if (!options.replace)
            return;
        // The failure count carries over. For example, a chain with 2 failures replaced by a new
        // one that then fails reaches 3 and waits 10000 ms.
        failures = it->second->failures;
        halt(*it->second);
        m_chains.erase(it);
    }
    auto chain = std::make_unique<Chain>();
    chain->key = key;
    chain->id = m_nextId++;
    chain->task = std::move(task);
    chain->options = std::move(options);
    chain->failures = failures;
    const quint64 id = chain->id;
    m_chains[key] = std::move(chain);
    attempt(key, id);
}

RetryQueue::Chain* RetryQueue::find(const QString& key, quint64 chainId)
{
    auto it = m_chains.find(key);
    return it != m_chains.end() && it->second->id == chainId ? it->second.get() : nullptr;
}

void RetryQueue::attempt(const QString& key, quint64 chainId)
{
    Chain* chain = find(key, chainId);
    if (!chain)
        return;
    // This call is the retry timer or gate callback firing, so their handles are stale.
    chain->retryTimer = 0;
    chain->cancelGateWait = nullptr;
    // While blocked the chain goes to Paused without using an attempt id; the gate callback calls
    // attempt again.
    if (m_gate && m_gate->blocked()) {
        waitForGate(*chain);
        notify();
        return;
    }
    chain->state = ChainState::Running;
    chain->lastTryMs = m_timers.nowMs();
    auto core = std::make_shared<ChainAttempt::Core>();
    core->alive = m_alive;
    core->queue = this;
    core->key = key;
    core->chainId = chainId;
    // Pre-increment: the first attempt of a chain gets id 1.
    core->attemptId = ++chain->attemptId;
    chain->current = core;
    // Armed before the task runs, so a task that never settles still fails after kTimeoutMs.
    armTimeout(*chain);
    // The task may finish (and delete the chain) before it returns: run a copy.
    const ChainTask task = chain->task;
    const std::weak_ptr<bool> alive = m_alive;
    // notify runs owner code that may stop the chain, replace it or destroy the queue, hence the
    // checks below.
    notify();
    if (alive.expired() || !find(key, chainId) || core->controller.signal().aborted())
        return;
    task(ChainAttempt(core));
}

void RetryQueue::waitForGate(Chain& chain)
{
    chain.state = ChainState::Paused;
    const QString key = chain.key;
    const quint64 id = chain.id;
    const std::weak_ptr<bool> alive = m_alive;
    // The returned cancel function is kept so halt can drop the wait. The callback only resumes
    // the same chain id while it is still Paused.
    chain.cancelGateWait = m_gate->whenOpen([this, alive, key, id] {
        if (alive.expired())
            return;
        if (Chain* same = find(key, id); same && same->state == ChainState::Paused)
            attempt(key, id);
    });
}

void RetryQueue::armTimeout(Chain& chain)
{
    // Cancelling the old timer first makes touch restart the full 30 s instead of adding a second
    // timer.
    m_timers.cancel(chain.timeoutTimer);
    const QString key = chain.key;
    const quint64 id = chain.id;
    const quint64 attemptId = chain.attemptId;
    chain.timeoutTimer = m_timers.once(kTimeoutMs, [this, key, id, attemptId] {
        Chain* same = find(key, id);
        // A timer left from an earlier attempt, or one whose attempt already settled, does
        // nothing.
        if (!same || same->attemptId != attemptId || !same->current || same->current->settled)
            return;
        same->timeoutTimer = 0;
        same->current->settled = true;
        // Settled before the abort, so the task's own reaction to the abort is ignored.
        same->current->controller.abort();
        onFailure(key, id, attemptId, requestTimedOut(), true);
    });
}

void RetryQueue::onSuccess(const QString& key, quint64 chainId, quint64 attemptId)
{
    Chain* chain = find(key, chainId);
    if (!chain || chain->attemptId != attemptId)
        return;
    // Timers and gate wait are cancelled before the chain is erased, so none of them fires for a
    // chain that is gone.
    halt(*chain);
    m_chains.erase(key);
    notify();
}

void RetryQueue::onFailure(const QString& key, quint64 chainId, quint64 attemptId, const net::RequestError& error,
                           bool timedOut)
{
    Chain* chain = find(key, chainId);
    if (!chain || chain->attemptId != attemptId)
        return;
    m_timers.cancel(chain->timeoutTimer);
    chain->timeoutTimer = 0;
    // A rate-limited failure while the gate is blocked is not counted: the chain is paused and
    // `failures` stays as it was. Time-outs skip this check.
    if (!timedOut && net::isRateLimited(error) && m_gate && m_gate->blocked()) {
        waitForGate(*chain);
        notify();
        return;
    }
    ++chain->failures;
    if (chain->options.onError) {
        const auto onError = chain->options.onError;
        const std::weak_ptr<bool> alive = m_alive;
        // Owner code may destroy the queue or stop or replace the chain.
        onError(error);
        if (alive.expired())
            return;
        chain = find(key, chainId);
        if (!chain || chain->attemptId != attemptId)
            return; // stopped or replaced by the owner meanwhile
    }
    // `failures` is at least 1 here. Failures 1, 2 and 3 wait 1000, 3000 and 10000 ms; the fourth
    // parks the chain.
    const auto failures = static_cast<size_t>(chain->failures);
    if (failures <= kRetryDelaysMs.size()) {
        chain->state = ChainState::Waiting;
        chain->retryTimer =
            m_timers.once(kRetryDelaysMs[failures - 1], [this, key, chainId] { attempt(key, chainId); });
    } else {
        chain->state = ChainState::Parked;
    }
    notify();
}

void RetryQueue::poke(std::optional<ChainRange> span, const std::optional<QString>& key)
{
    const qint64 nowMs = m_timers.nowMs();
    std::vector<std::pair<QString, quint64>> due;
    for (const auto& [chainKey, chain] : m_chains) {
        if (chain->state != ChainState::Parked || (key && *key != chainKey))
            continue;
        // lastTryMs is when the last attempt began. A chain whose last attempt began 2 s ago stays
        // parked.
        if (nowMs - chain->lastTryMs < kPokeGapMs)
            continue;
        // A chain without a range, or a poke without a span, is always eligible.
        if (span && chain->options.range && !chain->options.range->overlaps(span->from, span->to))
            continue;
        // Collected first, because attempt runs the task and notify, which can change m_chains
        // while it is being iterated.
        due.emplace_back(chainKey, chain->id);
    }
    for (const auto& [chainKey, id] : due)
        attempt(chainKey, id);
}

void RetryQueue::retain(const std::function<bool(const QString&)>& keep)
{
    bool removed = false;
    // erase returns the next iterator, so removing entries while walking the map stays valid.
    for (auto it = m_chains.begin(); it != m_chains.end();) {
        if (keep(it->first)) {
            ++it;
            continue;
        }
        halt(*it->second);
        it = m_chains.erase(it);
        removed = true;
    }
    if (removed)
        notify();
}

void RetryQueue::stop(const QString& key)
{
    retain([&key](const QString& other) { return other != key; });
}

void RetryQueue::clear()
{
    retain([](const QString&) { return false; });
}

std::optional<ChainState> RetryQueue::stateOf(const QString& key) const
{
    auto it = m_chains.find(key);
    if (it == m_chains.end())
        return std::nullopt;
    return it->second->state;
}

int RetryQueue::failuresOf(const QString& key) const
{
    auto it = m_chains.find(key);
    return it == m_chains.end() ? 0 : it->second->failures;
}

QStringList RetryQueue::keys() const
{
    QStringList out;
    for (const auto& entry : m_chains)
        out << entry.first;
    return out;
}

std::optional<Trouble> RetryQueue::trouble(const std::function<bool(const QString&)>& accept) const
{
    bool anyFailed = false;
    bool allParked = true;
    for (const auto& [key, chain] : m_chains) {
        // Chains that never failed are ignored. For example, one Parked chain and one Waiting
        // chain that failed give Retrying.
        if ((accept && !accept(key)) || chain->failures == 0)
            continue;
        anyFailed = true;
        allParked = allParked && chain->state == ChainState::Parked;
    }
    if (!anyFailed)
        return std::nullopt;
    return allParked ? Trouble::Parked : Trouble::Retrying;
}

void RetryQueue::halt(Chain& chain)
{
    m_timers.cancel(chain.retryTimer);
    m_timers.cancel(chain.timeoutTimer);
    chain.retryTimer = 0;
    chain.timeoutTimer = 0;
    if (chain.cancelGateWait) {
        // The cancel function is moved out of the chain and cleared before it runs.
        auto cancel = std::move(chain.cancelGateWait);
        chain.cancelGateWait = nullptr;
        cancel();
    }
    // Marked settled so that succeed or fail from the aborted task are ignored.
    if (chain.current && !chain.current->settled) {
        chain.current->settled = true;
        chain.current->controller.abort();
    }
}

void RetryQueue::notify()
{
    if (m_changed)
        m_changed();
}

} // namespace talvo::market
