/*
 * Renews the token on a schedule. learn() turns the life and age the service reports into an
 * expiry time, a window-opening time and a fixed jitter. The repeating tick from install()
 * compares the clock with dueAtMs() and calls run(), which asks the client for a refresh. A
 * pending m_retryAtMs, set when the rate-limit gate blocks or an attempt fails, overrides the
 * planned time until the next learn() or stop(). m_running keeps attempts from overlapping, and
 * m_alive keeps a late callback from touching a destroyed object.
 */
#include "ui/net/TokenRenewal.h"

#include "ui/core/AppEvents.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QRandomGenerator>

#include <cmath>

namespace talvo::net {

TokenRenewal::TokenRenewal(ServiceClient& client, core::Timers& timers, std::function<double()> random, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_timers(timers)
    , m_random(random ? std::move(random) : [] { return QRandomGenerator::global()->generateDouble(); })
{
}

TokenRenewal::~TokenRenewal()
{
    *m_alive = false;
    m_timers.cancel(m_tick);
}

void TokenRenewal::install()
{
    // A second install() is ignored, so there is only ever one repeating tick.
    if (m_tick)
        return;
    m_lastTickMs = m_timers.nowMs();
    m_tick = m_timers.every(kTickMs, [this] { tick(); });
}

void TokenRenewal::learn(std::optional<double> expiresInS, std::optional<double> ageS)
{
    // A missing or non-finite lifetime means there is nothing to renew, so all planned times are
    // dropped.
    if (!expiresInS || !std::isfinite(*expiresInS)) {
        stop();
        return;
    }
    const qint64 now = m_timers.nowMs();
    m_expiresAtMs = now + static_cast<qint64>(*expiresInS * 1000.0);
    const qint64 latest = *m_expiresAtMs - kMarginMs;
    // Example: now = 1,000,000, expiresInS = 7200, ageS = 600 gives expiry now+7,200,000, latest
    // now+3,600,000, earliest now-600,000+3,600,000 = now+3,000,000, so the window opens at
    // now+3,000,000. Without a usable age, earliest equals latest.
    const qint64 earliest = ageS && std::isfinite(*ageS) && *ageS >= 0
                                ? now - static_cast<qint64>(*ageS * 1000.0) + kEarliestAfterIssueMs
                                : latest;
    m_openAtMs = std::min(earliest, latest);
    // With random in [0, 1) the jitter is in [0, 300,000) ms; it is drawn once per learn().
    m_jitterMs = static_cast<qint64>(m_random() * kJitterMs);
    // New times from the service replace any retry that was waiting.
    m_retryAtMs.reset();
}

void TokenRenewal::stop()
{
    m_expiresAtMs.reset();
    m_openAtMs.reset();
    m_retryAtMs.reset();
    m_jitterMs = 0;
}

std::optional<qint64> TokenRenewal::windowOpensAtMs() const
{
    if (!m_expiresAtMs || !m_openAtMs)
        return std::nullopt;
    // Out of view, the window opens only at the latest point (expiry minus margin), not at the
    // earlier opening.
    return m_inView ? *m_openAtMs : *m_expiresAtMs - kMarginMs;
}

std::optional<qint64> TokenRenewal::dueAtMs() const
{
    // A retry time wins over the window and carries no jitter.
    if (m_retryAtMs)
        return m_retryAtMs;
    const std::optional<qint64> opens = windowOpensAtMs();
    if (!opens)
        return std::nullopt;
    return *opens + m_jitterMs;
}

void TokenRenewal::tick()
{
    const qint64 now = m_timers.nowMs();
    const qint64 sinceLastMs = now - m_lastTickMs;
    m_lastTickMs = now;
    const std::optional<qint64> due = dueAtMs();
    if (due && now >= *due) {
        run();
        return;
    }
    // A gap well over one tick means ticks were missed, as after sleep; nudge() then runs as soon
    // as the window is open, ignoring jitter.
    if (sinceLastMs > kWakeGapMs)
        nudge();
}

void TokenRenewal::nudge()
{
    const std::optional<qint64> opens = windowOpensAtMs();
    if (opens && m_timers.nowMs() >= *opens)
        run();
}

void TokenRenewal::setInView(bool visible)
{
    m_inView = visible;
    if (visible)
        nudge();
}

void TokenRenewal::run()
{
    if (m_running || !m_expiresAtMs)
        return;
    if (m_client.gate().blocked()) {
        // The retry is set for when the gate lifts; the first tick after that time runs again.
        m_retryAtMs = m_timers.nowMs() + m_client.gate().remainingMs();
        return;
    }
    m_running = true;
    std::weak_ptr<bool> alive = m_alive;
    m_client.refreshToken([this, alive](const RefreshOutcome& outcome) {
        if (!alive.lock())
            return;
        m_running = false;
        switch (outcome.kind) {
        case RefreshOutcome::Kind::Ok: return; // the refresh already called learn()
        case RefreshOutcome::Kind::Limited:
        case RefreshOutcome::Kind::Offline:
            // stop() may have cleared the expiry meanwhile, and then no retry is planned.
            if (m_expiresAtMs)
                m_retryAtMs = m_timers.nowMs() + kRetryMs;
            return;
        case RefreshOutcome::Kind::Ended: {
            // The lapse is checked before stop() clears the expiry. An ended session whose token
            // has not yet expired only stops renewing; it reports unauthenticated only once the
            // expiry has passed.
            const bool lapsed = m_expiresAtMs && m_timers.nowMs() >= *m_expiresAtMs;
            stop();
            if (lapsed)
                emit m_client.events().unauthenticated(outcome.code == QStringLiteral("session_expired"));
            return;
        }
        }
    });
}

} // namespace talvo::net
