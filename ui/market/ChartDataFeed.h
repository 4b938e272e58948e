#pragma once
// The chart page's data: one ChartLoader plus the two live timers, the poll of the live minute
// every 5 s (the forming bar) and the reload of the current window 4 s after each minute.

#include "ui/market/ChartLoader.h"

#include <functional>
#include <memory>
#include <optional>

namespace talvo::market {

class ChartDataFeed final {
public:
    static constexpr qint64 kLivePollMs = 5000;
    static constexpr qint64 kMinuteRefreshDelayMs = 4000;

    // Runs after every change of the loader's state (with what its merges changed in the store) or
    // of the forming bar (with an empty change).
    using Changed = std::function<void(const StoreChange& change)>;
    ChartDataFeed(net::ServiceClient& client, Changed changed);
    ~ChartDataFeed();
    ChartDataFeed(const ChartDataFeed&) = delete;
    ChartDataFeed& operator=(const ChartDataFeed&) = delete;

    // Passes the args on when anything the loader depends on changed; restarts the live timers
    // when the instrument, time frame or replay minute changed.
    void set(const LoaderArgs& args);

    // The store, only when it belongs to the open instrument and time frame.
    const ChartStore* store() const;
    std::optional<FormingBar> formingBar() const;
    const LoaderState& state() const { return m_loader.state(); }

    void loadHistory() { m_loader.loadHistory(); }
    void loadOlder() { m_loader.loadOlder(); }
    void reload() { m_loader.refresh(); }
    void poke(qint64 fromS, qint64 toS) { m_loader.poke(fromS, toS); }
    // Leaving the chart: timers stop, requests are aborted, nothing is reported any more.
    void dispose();

    ChartLoader& loader() { return m_loader; }

private:
    void restartTimers();
    void stopTimers();
    void pollLive();
    void armMinuteRefresh();

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    Changed m_changed;
    ChartLoader m_loader;
    std::optional<LoaderArgs> m_args;
    std::optional<LiveMinute> m_live;
    std::unique_ptr<net::AbortController> m_liveRequest;
    core::TimerId m_pollTimer = 0;
    core::TimerId m_minuteTimer = 0;
    bool m_disposed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::market
