/*
 * Keeps one instrument's coverage current by asking the service when created, on a repeating timer
 * and on request. It hands on only answers whose content differs from the coverage held. Each ask
 * aborts the one in flight, records its start time and restarts the regular timer. Timer callbacks
 * and answer callbacks first check a weak pointer to the shared flag, so none of them touches a
 * destroyed watcher.
 */
#include "ui/market/CoverageWatcher.h"

#include "ui/market/MarketApi.h"
#include "ui/net/ServiceClient.h"

namespace talvo::market {

// The instrument, asOf, receivedAt and the book starts are not compared, so an answer differing
// only there counts as unchanged.
bool sameCoverageContent(const Coverage& a, const Coverage& b)
{
    return a.historyFrom == b.historyFrom && a.aMs == b.aMs && a.bMs == b.bMs && a.maxDays == b.maxDays &&
           a.idleHours == b.idleHours && a.loaded == b.loaded;
}

CoverageWatcher::CoverageWatcher(net::ServiceClient& client, QString canonical, Changed changed)
    : m_client(client)
    , m_timers(client.timers())
    , m_canonical(std::move(canonical))
    , m_changed(std::move(changed))
{
    fetch();
}

CoverageWatcher::~CoverageWatcher()
{
    stop();
}

void CoverageWatcher::stop()
{
    m_stopped = true;
    *m_alive = false;
    m_timers.cancel(m_refetchTimer);
    m_timers.cancel(m_refreshTimer);
    m_refetchTimer = 0;
    m_refreshTimer = 0;
    if (m_request) {
        m_request->abort(); // also drops a wait for the pause's end
        m_request.reset();
    }
}

void CoverageWatcher::refresh()
{
    if (m_stopped || m_refreshTimer != 0)
        return; // merged into the one already planned
    // Counted from the last ask's start: with the last ask at 10,000 and now at 11,000, the ask
    // comes in 2,000 ms. When more than 3 s have passed, the delay is clamped to 0.
    const qint64 dueIn = m_lastFetchMs + kRefreshAfterMs - m_timers.nowMs();
    m_refreshTimer = m_timers.once(std::max<qint64>(0, dueIn), [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        m_refreshTimer = 0;
        fetch();
    });
}

void CoverageWatcher::fetch()
{
    if (m_stopped)
        return;
    // The older ask's callback then sees an aborted signal, so only the newest answer can replace
    // the coverage.
    if (m_request)
        m_request->abort();
    m_request = std::make_unique<net::AbortController>();
    m_lastFetchMs = m_timers.nowMs();
    // Every ask, including one from refresh, pushes the next regular ask 300 s ahead.
    armRefetch();
    const net::AbortSignal signal = m_request->signal();
    // Held through a rate-limit pause and sent again when it ends; other failures wait for the
    // next regular ask.
    fetchCoverage(m_client, m_canonical, signal, net::PauseWait{},
                  [this, alive = std::weak_ptr<bool>(m_alive), signal](const MarketResult<std::optional<Coverage>>& r) {
                      if (alive.expired() || signal.aborted())
                          return;
                      m_request.reset();
                      // A failed or empty answer changes nothing; the regular ask armed above
                      // tries again.
                      if (!r.ok() || !r.value->has_value())
                          return;
                      const Coverage& fresh = **r.value;
                      if (m_coverage && sameCoverageContent(*m_coverage, fresh))
                          return;
                      m_coverage = fresh;
                      if (m_changed)
                          m_changed(*m_coverage);
                  });
}

void CoverageWatcher::armRefetch()
{
    m_timers.cancel(m_refetchTimer);
    m_refetchTimer = m_timers.once(kRefetchMs, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        m_refetchTimer = 0;
        fetch();
    });
}

} // namespace talvo::market
