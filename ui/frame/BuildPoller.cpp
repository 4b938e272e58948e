/*
 * Keeps the service's build information fresh by scheduling asks on core::Timers and sending each
 * one through the service client. A request passes through three steps. trigger() delays it so
 * that asks stay at least kMinGapMs apart. askWhenShown() holds it back while the stamp is hidden.
 * ask() sends it and rearms the regular timer. Each ask gets a number, and onAnswer drops any
 * answer whose number is no longer the newest. A transient failure waits for a reconnection, and
 * any other failure retries at most twice. Every state change emits changed() so the stamp can
 * re-read it.
 */
#include "ui/frame/BuildPoller.h"

#include "ui/core/AppEvents.h"
#include "ui/net/ServiceClient.h"

namespace talvo::frame {

BuildPoller::BuildPoller(net::ServiceClient& client, core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_timers(timers)
{
    // A true argument triggers at once. A false one triggers only when the last answer had no
    // markets, and only once until another answer arms it again.
    connect(&m_client.events(), &core::AppEvents::marketAnswered, this, [this](bool back) {
        if (back) {
            trigger();
        } else if (m_armedForMarket) {
            m_armedForMarket = false;
            trigger();
        }
    });
    connect(&m_client.events(), &core::AppEvents::reconnected, this, [this] {
        // Records that a reconnection came during the ask, so a transient failure of that ask
        // triggers at once instead of waiting for the next reconnection.
        if (m_inFlight)
            m_reconnectedInFlight = true;
        if (m_waitingForReconnect) {
            m_waitingForReconnect = false;
            trigger();
        }
    });
}

BuildPoller::~BuildPoller()
{
    if (m_request)
        m_request->abort();
    m_timers.cancel(m_regular);
    m_timers.cancel(m_triggered);
    m_timers.cancel(m_retry);
}

void BuildPoller::setStampShown(bool shown)
{
    m_shown = shown;
    if (!shown)
        return;
    if (!m_started) {
        m_started = true;
        ask();
    } else if (m_dueWhileHidden) {
        ask();
    }
}

void BuildPoller::setWindowVisible(bool visible)
{
    m_visible = visible;
    if (visible)
        windowFocused();
}

void BuildPoller::windowFocused()
{
    if (m_started && (!m_lastAskMs || m_timers.nowMs() - *m_lastAskMs >= kFocusAgeMs))
        trigger();
}

void BuildPoller::trigger()
{
    if (!m_started || m_triggered)
        return;
    // Example: the last ask was at 100 000 ms and it is now 110 000 ms, so it waits 100 000 + 30
    // 000 − 110 000 = 20 000 ms. Once the gap has passed it waits 0. The guard above allows only
    // one triggered timer at a time.
    const qint64 waitMs = m_lastAskMs ? std::max<qint64>(0, *m_lastAskMs + kMinGapMs - m_timers.nowMs()) : 0;
    m_triggered = m_timers.once(waitMs, [this] {
        m_triggered = 0;
        askWhenShown();
    });
}

void BuildPoller::askWhenShown()
{
    if (m_shown)
        ask();
    else
        m_dueWhileHidden = true;
}

void BuildPoller::ask()
{
    m_dueWhileHidden = false;
    m_timers.cancel(m_triggered);
    m_triggered = 0;
    m_timers.cancel(m_regular);
    m_lastAskMs = m_timers.nowMs();
    m_regular = m_timers.once(kRegularMs, [this] {
        m_regular = 0;
        if (m_visible)
            askWhenShown();
    });
    if (m_request)
        m_request->abort();
    m_request.emplace();
    // The number lets onAnswer ignore a late answer from an aborted or older request.
    const int number = ++m_asks;
    m_inFlight = true;
    m_reconnectedInFlight = false;
    emit changed(); // the stamp re-reads our own build information
    m_client.get(QStringLiteral("/meta/build"), {}, m_request->signal(), [this, number](const net::RequestResult& r) {
        if (r.ok()) {
            onAnswer(number, serverBuildInfoFromJson(r.value), false);
            return;
        }
        onAnswer(number, std::nullopt, net::isTransient(*r.error));
    });
}

void BuildPoller::onAnswer(int number, const std::optional<ServerBuildInfo>& info, bool transient)
{
    if (number != m_asks)
        return;
    m_inFlight = false;
    m_request.reset();
    if (info) {
        m_retries = 0;
        m_server = info;
        m_failed = false;
        m_armedForMarket = info->markets.isEmpty();
        emit changed();
        return;
    }
    // A failure after an earlier success keeps the old answer shown and does not set the failed
    // state.
    if (!m_server)
        m_failed = true;
    if (transient) {
        if (m_reconnectedInFlight)
            trigger();
        else
            m_waitingForReconnect = true;
    } else if (m_retries < 2) {
        // The first failure waits kFirstRetryMs and the second kSecondRetryMs. A third
        // non-transient failure schedules nothing here, which leaves only the regular timer.
        const qint64 delayMs = m_retries == 0 ? kFirstRetryMs : kSecondRetryMs;
        ++m_retries;
        m_timers.cancel(m_retry);
        // Retries run even while the window is hidden.
        m_retry = m_timers.once(delayMs, [this] {
            m_retry = 0;
            askWhenShown();
        });
    }
    emit changed();
}

} // namespace talvo::frame
