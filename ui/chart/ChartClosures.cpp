/*
 * Keeps the closures of one instrument from 00:00 UTC of its first bar's day until a week ahead.
 * Each new request is stamped with a fresh generation, and only the answer of the latest
 * generation replaces the list and runs the change callback.
 */
#include "ui/chart/ChartClosures.h"

#include "ui/core/Timers.h"
#include "ui/market/MarketApi.h"
#include "ui/market/TimeFrame.h"

namespace talvo::chart {

namespace {

// One day in milliseconds. It floors the first bar to its day's start.
constexpr qint64 kDayMs = 24 * 3600 * 1000LL;

} // namespace

ChartClosures::ChartClosures(net::ServiceClient& client, core::Timers& timers, std::function<void()> changed)
    : m_client(client)
    , m_timers(timers)
    , m_changed(std::move(changed))
{
}

ChartClosures::~ChartClosures()
{
    // Raising the generation makes any answer still delivered later fail the generation check at
    // the top of the callback.
    ++m_generation;
    if (m_request)
        m_request->abort();
}

void ChartClosures::follow(const QString& canonical, qint64 firstBarSec)
{
    // Example: firstBarSec 90000 is 90,000,000 ms, one day and one hour, which floors to
    // 86,400,000.
    const qint64 dayStartMs = market::floorDiv(firstBarSec * 1000, kDayMs) * kDayMs;
    if (canonical == m_canonical && m_dayStartMs == dayStartMs)
        return;
    if (canonical != m_canonical)
        m_closures.clear(); // another instrument's closures are not this one's
    m_canonical = canonical;
    m_dayStartMs = dayStartMs;
    if (m_request)
        m_request->abort();
    m_request.emplace();
    const int generation = ++m_generation;
    // A rate-limit pause holds the request; it goes again by itself when the pause ends.
    market::fetchCalendar(m_client, canonical, dayStartMs, m_timers.nowMs() + kAheadMs, m_request->signal(),
                          net::PauseWait{},
                          [this, generation](const market::MarketResult<std::vector<market::Closure>>& result) {
                              // An answer of an aborted or superseded request is dropped.
                              if (generation != m_generation)
                                  return;
                              m_request.reset();
                              // A failed answer empties the list rather than keeping the closures
                              // from before.
                              m_closures = result.ok() ? *result.value : std::vector<market::Closure>{};
                              m_changed();
                          });
}

} // namespace talvo::chart
