/*
 * A controller and its signals share one state; abort runs each pending listener once, and a
 * listener added later runs at once.
 */
#include "ui/net/AbortSignal.h"

namespace talvo::net {

void AbortSignal::onAbort(std::function<void()> listener) const
{
    // A default-constructed signal has no state, so the listener is dropped.
    if (!m_state)
        return;
    if (m_state->aborted) {
        listener();
        return;
    }
    m_state->listeners.push_back(std::move(listener));
}

void AbortController::abort()
{
    if (m_state->aborted)
        return;
    m_state->aborted = true;
    const auto listeners = std::move(m_state->listeners);
    m_state->listeners.clear();
    for (const auto& listener : listeners)
        listener();
}

} // namespace talvo::net
