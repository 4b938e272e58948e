#pragma once
// Fills the ChartStore of the open instrument and time frame: the current window with its
// indicators, extra codes, older pages and their fills, and older days from the archive, all as
// keyed chains on one RetryQueue. Reports a LoaderState after every change.

#include "ui/core/AsyncSteps.h"
#include "ui/market/ArchiveLoads.h"
#include "ui/market/LoaderTypes.h"
#include "ui/market/RetryQueue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace talvo::market {

class ChartLoader final {
public:
    static constexpr int kWindowCount = 400;
    static constexpr qint64 kPlanDelayMs = 120;
    static constexpr qint64 kArchiveScrubDelayMs = 300;

    ChartLoader(net::ServiceClient& client, std::function<void(const LoaderState&)> onState);
    ~ChartLoader();
    ChartLoader(const ChartLoader&) = delete;
    ChartLoader& operator=(const ChartLoader&) = delete;

    void set(LoaderArgs args);
    // The chart nears the oldest bar.
    void loadHistory();
    // The load-older action at the archive edge.
    void loadOlder();
    // Reloads the current window.
    void refresh();
    // The user moved the chart to [fromS, toS]: parked chains serving it try again.
    void poke(qint64 fromS, qint64 toS);
    void dispose();

    const LoaderState& state() const { return m_state; }
    const LoaderArgs& args() const { return m_args; }
    QStringList chainKeys() const { return m_queue.keys(); }

private:
    struct OlderLoad {
        int epoch = 0;
        qint64 edgeMs = 0;
        bool operator==(const OlderLoad&) const = default;
    };

    void open();
    void loadCurrent();
    void runCurrent(const ChainAttempt& attempt);
    void finishCurrent(const ChainAttempt& attempt, int generation, const CandleBatch& candles,
                       const std::vector<IndicatorBatch>& batches);
    void currentFailed(const ChainAttempt& attempt, int generation, const net::RequestError& error);
    void runCodes(const QString& key, std::vector<LoaderCode> codes);
    void runFill(const FillJob& job);
    void runPage(const QString& key, qint64 endMs);
    void runOlder(const QString& key, qint64 startMs, qint64 edgeMs);
    void coverageChanged(const std::optional<Coverage>& previous);
    void setStore(ChartStore store);
    // The store was changed in place: plan and report.
    void storeChanged();
    void plan();
    void schedulePlan();
    void report();

    bool isArchiveReplay() const;
    int epoch() const { return m_state.store ? m_state.store->epoch : 0; }
    std::optional<qint64> firstBarMs() const;
    IndicatorSender indicatorSender(const ChainAttempt& attempt, bool archive, ArchivePurpose purpose);
    void fetchCandlesVia(const ChainAttempt& attempt, CandlesRequest request, ArchivePurpose purpose,
                         MarketCallback<CandleBatch> done);

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    std::function<void(const LoaderState&)> m_onState;
    LoaderArgs m_args;
    bool m_hasArgs = false;
    LoaderState m_state;
    int m_generation = 0;
    std::map<QString, FillJob> m_fills;
    std::optional<int> m_doneEpoch;
    std::optional<int> m_edgeEpoch;
    std::optional<OlderLoad> m_older;
    int m_windowCount = kWindowCount;
    core::TimerId m_planTimer = 0;
    bool m_disposed = false;
    int m_quiet = 0; // reports held back while a compound change runs
    bool m_reportDue = false;
    ArchiveLoads m_archive;
    RetryQueue m_queue;
    core::AsyncSteps<net::RequestError> m_currentSteps; // the window's requests of each attempt
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::market
