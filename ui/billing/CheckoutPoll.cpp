/*
 * Chains one-shot timers: start resets the count and arms the first timer, and each tick asks for
 * a reload and arms the next until the fifteenth. observe ends the poll early on success.
 */
#include "ui/billing/CheckoutPoll.h"

namespace talvo::billing {

CheckoutPoll::CheckoutPoll(core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
{
}

CheckoutPoll::~CheckoutPoll()
{
    m_timers.cancel(m_timer);
}

void CheckoutPoll::start(const QString& planCode)
{
    stop();
    if (planCode.isEmpty())
        return;
    m_planCode = planCode;
    m_reloads = 0;
    schedule();
}

void CheckoutPoll::observe(const SubscriptionRecord& subscription)
{
    if (!running() || !subscription.holdsLive(m_planCode))
        return;
    stop();
    emit finished(true);
}

void CheckoutPoll::stop()
{
    m_timers.cancel(m_timer);
    m_timer = 0;
}

void CheckoutPoll::schedule()
{
    m_timer = m_timers.once(kIntervalMs, [this] {
        m_timer = 0;
        ++m_reloads;
        // On the last tick no timer is rearmed, so running() is already false when finished(false)
        // fires.
        const bool last = m_reloads >= kMaxReloads;
        if (!last)
            schedule();
        emit reloadDue();
        if (last)
            emit finished(false);
    });
}

} // namespace talvo::billing
