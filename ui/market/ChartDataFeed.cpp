/*
 * Wraps one ChartLoader for the chart page and adds the live layer on top of it. A repeating poll
 * fetches the live minute that feeds the forming bar. A one-shot timer, rearmed each minute, asks
 * the loader to refresh. set() decides what the loader must hear and when the timers restart,
 * while dispose() and the destructor stop the timers and the live request. Timer and answer
 * callbacks hold a weak copy of m_alive and return early once the feed is gone.
 */
#include "ui/market/ChartDataFeed.h"

#include "ui/market/CandleConversion.h"
#include "ui/market/ForwardSyntax.h"
#include "ui/net/RateLimitGate.h"

namespace talvo::market {

namespace {

bool sameCodes(const std::vector<LoaderCode>& a, const std::vector<LoaderCode>& b)
{
    return a == b;
}

// Whether the loader must hear of the new args.
bool loaderInputsDiffer(const LoaderArgs& a, const LoaderArgs& b)
{
    return a.instrument != b.instrument || a.tf != b.tf || a.historyFromMs != b.historyFromMs ||
           !sameCodes(a.codes, b.codes) || a.showFuture != b.showFuture || a.fan != b.fan || a.replayAt != b.replayAt ||
           a.playFuture != b.playFuture || forwardSetSignature(a.fwd) != forwardSetSignature(b.fwd) ||
           !sameCoverage(a.coverage, b.coverage);
}

} // namespace

ChartDataFeed::ChartDataFeed(net::ServiceClient& client, Changed changed)
    : m_client(client)
    , m_timers(client.timers())
    , m_changed(std::move(changed))
    , m_loader(client, [this](const LoaderState& state) {
        // m_changed is declared before m_loader, so it is already built when this callback is
        // installed; after dispose nothing is passed on.
        if (!m_disposed && m_changed)
            m_changed(state.change);
    })
{
}

ChartDataFeed::~ChartDataFeed()
{
    *m_alive = false;
    m_disposed = true;
    stopTimers();
}

void ChartDataFeed::set(const LoaderArgs& args)
{
    if (m_disposed)
        return;
    const bool first = !m_args;
    // restart covers only the instrument, time frame and replay minute, while differs covers every
    // loader input; a change of codes alone reaches the loader without touching the timers.
    const bool restart =
        first || args.instrument != m_args->instrument || args.tf != m_args->tf || args.replayAt != m_args->replayAt;
    const bool differs = first || loaderInputsDiffer(args, *m_args);
    // The live minute belongs to an instrument and time frame, so only those clear it. A new
    // replay minute keeps it, and formingBar hides it while replaying.
    if (first || args.instrument != m_args->instrument || args.tf != m_args->tf)
        m_live.reset();
    m_args = args;
    if (restart)
        restartTimers();
    if (differs)
        m_loader.set(args);
}

const ChartStore* ChartDataFeed::store() const
{
    const auto& store = m_loader.state().store;
    // The key is compared through chartStoreKey, so callers never see the bars of another
    // instrument or time frame.
    if (!store || !m_args || !m_args->instrument || store->key != chartStoreKey(*m_args->instrument, m_args->tf))
        return nullptr;
    return &*store;
}

std::optional<FormingBar> ChartDataFeed::formingBar() const
{
    const ChartStore* current = store();
    if (!m_live || !current || m_args->replayAt)
        return std::nullopt;
    // An empty store gives no last bar and a volume of 0, so the forming bar comes from the live
    // minute alone.
    const std::optional<Bar> last = current->bars.empty() ? std::nullopt : std::optional(current->bars.back());
    const double lastVolume = current->volume.empty() ? 0 : current->volume.back().value;
    return market::formingBar(last, lastVolume, *m_live, m_args->tf, current->asOf);
}

void ChartDataFeed::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    stopTimers();
    m_loader.dispose();
}

void ChartDataFeed::stopTimers()
{
    m_timers.cancel(m_pollTimer);
    m_timers.cancel(m_minuteTimer);
    m_pollTimer = 0;
    m_minuteTimer = 0;
    if (m_liveRequest) {
        m_liveRequest->abort();
        m_liveRequest.reset();
    }
}

void ChartDataFeed::restartTimers()
{
    stopTimers();
    // There are no timers without an instrument or during a replay, since then there is no live
    // bar.
    if (!m_args || !m_args->instrument || m_args->replayAt)
        return;
    const auto alive = std::weak_ptr<bool>(m_alive);
    m_pollTimer = m_timers.every(kLivePollMs, [this, alive] {
        if (!alive.expired())
            pollLive();
    });
    // Polls at once, so the forming bar does not wait for the first tick.
    pollLive();
    armMinuteRefresh();
}

void ChartDataFeed::pollLive()
{
    // While the rate-limit gate is blocked the tick is skipped, and a request already pending is
    // not aborted.
    if (m_client.gate().blocked())
        return;
    if (m_liveRequest)
        m_liveRequest->abort();
    m_liveRequest = std::make_unique<net::AbortController>();
    const auto alive = std::weak_ptr<bool>(m_alive);
    const QString instrument = *m_args->instrument;
    fetchLiveMinute(m_client, instrument, m_liveRequest->signal(),
                    [this, alive, instrument](const MarketResult<LiveMinute>& result) {
                        if (alive.expired() || m_disposed || !result.ok())
                            return; // failures only skip a tick
                        // An answer for an instrument that is no longer open is dropped.
                        if (!m_args || m_args->instrument != instrument)
                            return;
                        m_live = *result.value;
                        if (m_changed)
                            m_changed(StoreChange{});
                    });
}

void ChartDataFeed::armMinuteRefresh()
{
    const qint64 nowMs = m_timers.nowMs();
    // The next whole minute on the timer clock: nowMs 125000 gives 180000, so with the 4000 ms
    // delay the timer fires 59000 ms later, at 184000.
    const qint64 nextMinuteMs = (nowMs / 60000 + 1) * 60000;
    const auto alive = std::weak_ptr<bool>(m_alive);
    m_minuteTimer = m_timers.once(nextMinuteMs + kMinuteRefreshDelayMs - nowMs, [this, alive] {
        if (alive.expired() || m_disposed)
            return;
        m_minuteTimer = 0;
        // The timer is rearmed from the clock each time, so the refresh stays aligned to minute
        // boundaries instead of drifting.
        armMinuteRefresh();
        m_loader.refresh();
    });
}

} // namespace talvo::market
