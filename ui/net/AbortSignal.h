#pragma once
// Cancels requests: the owner keeps an AbortController and aborts when its work goes stale;
// the pipeline and the transport watch the signal. An aborted request never calls back.

#include <functional>
#include <memory>
#include <vector>

namespace talvo::net {

class AbortSignal final {
public:
    AbortSignal() = default; // a signal that never fires

    bool aborted() const { return m_state && m_state->aborted; }
    // Runs `listener` when the signal fires (at once when it already has).
    void onAbort(std::function<void()> listener) const;

private:
    friend class AbortController;
    struct State {
        bool aborted = false;
        std::vector<std::function<void()>> listeners;
    };
    explicit AbortSignal(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    std::shared_ptr<State> m_state;
};

class AbortController final {
public:
    AbortController()
        : m_state(std::make_shared<AbortSignal::State>())
    {
    }
    AbortSignal signal() const { return AbortSignal(m_state); }
    void abort();

private:
    std::shared_ptr<AbortSignal::State> m_state;
};

} // namespace talvo::net
