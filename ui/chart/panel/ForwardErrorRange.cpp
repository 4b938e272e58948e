/*
 * Debounces the chart's visible span through core::Timers: each new span cancels the pending
 * one-shot timer and starts another. When the timer fires, take() adopts the waiting span and
 * emits rangeChanged only if that span differs from the last one taken.
 */
#include "ui/chart/panel/ForwardErrorRange.h"

namespace talvo::panel {

ForwardErrorRange::ForwardErrorRange(core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
{
}

ForwardErrorRange::~ForwardErrorRange()
{
    // Cancelling here keeps a pending callback from calling take() on a destroyed object.
    m_timers.cancel(m_timer);
}

void ForwardErrorRange::setVisibleSpan(const market::SecondsRange& span)
{
    // A span equal to the waiting one, or to the last taken one when none waits, is ignored. The
    // {-1, -1} fallback is never compared, because the guard needs one of the two to be set.
    const market::SecondsRange latest = m_waiting.value_or(m_range.value_or(market::SecondsRange{-1, -1}));
    if ((m_waiting || m_range) && span == latest)
        return;
    m_timers.cancel(m_timer);
    m_waiting = span;
    m_timer = m_timers.once(kSettleDelayMs, [this] { take(); });
}

void ForwardErrorRange::take()
{
    m_timer = 0;
    const market::SecondsRange span = *m_waiting;
    m_waiting.reset();
    // A pan that ends back on the span already taken still restarts the wait, but nothing is
    // emitted here.
    if (m_range == span)
        return;
    m_range = span;
    emit rangeChanged(span);
}

} // namespace talvo::panel
