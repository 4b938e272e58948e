/*
 * Gathers the chart page's inputs into m_inputs through the setters and followed signals, and
 * re-derives the ChartStatus at the timers' current time after each change. update() emits changed
 * only when the derived status differs, so repeated inputs stay silent. After every derivation
 * armTimers() keeps a repeating one-second tick while the status shows an age, and a single timer
 * for when the archive load has run kArchiveShownAfterMs. Both timers call update() again, and the
 * destructor cancels both.
 */
#include "ui/chart/status/ChartStatusTracker.h"

#include "ui/core/NetworkStatus.h"
#include "ui/i18n/Localisation.h"
#include "ui/market/LoaderTypes.h"
#include "ui/net/RateLimitCountdown.h"

namespace talvo::status {

ChartStatusTracker::ChartStatusTracker(core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
{
    // A language change re-derives the status, so any text in it is built anew.
    i18n::subscribe(this, [this](const QString&) { update(); });
    // The first derivation makes status() meaningful before any input arrives.
    update();
}

ChartStatusTracker::~ChartStatusTracker()
{
    m_timers.cancel(m_tick);
    m_timers.cancel(m_archiveTimer);
}

void ChartStatusTracker::followNetwork(core::NetworkStatus& network)
{
    connect(&network, &core::NetworkStatus::onlineChanged, this, &ChartStatusTracker::setOnline);
    // The current value is read at once, so the tracker does not wait for the first change.
    setOnline(network.isOnline());
}

void ChartStatusTracker::followRateLimit(net::RateLimitCountdown& countdown)
{
    // The countdown reads 0 once the gate is open again.
    auto follow = [this](int seconds) { setRatePause(seconds > 0 ? std::optional<int>(seconds) : std::nullopt); };
    connect(&countdown, &net::RateLimitCountdown::changed, this, follow);
    follow(countdown.seconds());
}

void ChartStatusTracker::setLoader(const market::LoaderState& state, const market::ChartStore* store)
{
    m_inputs.currentFailed = state.error.has_value();
    m_inputs.loaderTrouble = state.trouble;
    m_inputs.hasStore = store != nullptr;
    m_inputs.asOfMs = store ? store->asOf : 0;
    m_inputs.loadingOlder = state.history.loading;
    if (state.archive) {
        // The loader reports progress, not when the load began: the first report counts as its start.
        if (!m_inputs.archiveStartMs)
            m_inputs.archiveStartMs = m_timers.nowMs();
        m_inputs.archiveDaysLeft = state.archive->daysLeft;
    } else {
        // Both are cleared, so the next archive load starts its clock at its own first report.
        m_inputs.archiveStartMs.reset();
        m_inputs.archiveDaysLeft.reset();
    }
    update();
}

void ChartStatusTracker::setHeatmapTrouble(std::optional<market::Trouble> trouble)
{
    m_inputs.heatmapTrouble = trouble;
    update();
}

void ChartStatusTracker::setReplaying(bool replaying)
{
    m_inputs.replaying = replaying;
    update();
}

void ChartStatusTracker::setZones(const QString& userZone, const QString& exchangeZone)
{
    m_inputs.userZone = userZone;
    m_inputs.exchangeZone = exchangeZone;
    update();
}

void ChartStatusTracker::setOnline(bool online)
{
    m_inputs.online = online;
    update();
}

void ChartStatusTracker::setRatePause(std::optional<int> seconds)
{
    m_inputs.ratePauseS = seconds;
    update();
}

void ChartStatusTracker::update()
{
    m_inputs.nowMs = m_timers.nowMs();
    ChartStatus status = deriveChartStatus(m_inputs);
    // Timers are armed before the equality check, so they follow every derivation, even one that
    // leaves the status unchanged.
    armTimers(status);
    if (status == m_status)
        return;
    m_status = std::move(status);
    emit changed(m_status);
}

void ChartStatusTracker::armTimers(const ChartStatus& status)
{
    if (status.age) {
        // A zero id means no tick, so at most one repeating tick runs.
        if (m_tick == 0)
            m_tick = m_timers.every(kAgeTickMs, [this] { update(); });
    } else if (m_tick != 0) {
        m_timers.cancel(m_tick);
        m_tick = 0;
    }
    // The archive timer is rebuilt from the remaining time on every derivation. For a
    // kArchiveShownAfterMs of 5000, a start at 10000 ms and now at 12000 ms give dueInMs = 3000.
    m_timers.cancel(m_archiveTimer);
    m_archiveTimer = 0;
    if (m_inputs.archiveStartMs) {
        const qint64 dueInMs = *m_inputs.archiveStartMs + kArchiveShownAfterMs - m_inputs.nowMs;
        // A non-positive dueInMs means the delay has passed, and the derivation at nowMs already
        // reflects that, so no timer is needed.
        if (dueInMs > 0)
            m_archiveTimer = m_timers.once(dueInMs, [this] {
                // The id is cleared before update(), so armTimers() does not cancel a timer that
                // has already fired.
                m_archiveTimer = 0;
                update();
            });
    }
}

} // namespace talvo::status
