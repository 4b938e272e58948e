#pragma once
// Requests that need archive days loaded first: sent with `archive` = true and repeated at once
// while the service answers that the days are still being loaded (at most 64 attempts), with the
// progress of every load under way merged for the chart.

#include "ui/market/LoaderTypes.h"
#include "ui/market/MarketFailures.h"

#include <functional>
#include <map>
#include <memory>

namespace talvo::market {

class ArchiveLoads final {
public:
    static constexpr int kMaxAttempts = 64;

    explicit ArchiveLoads(std::function<void()> changed);
    ~ArchiveLoads() { *m_alive = false; }

    template <typename T> using Sender = std::function<void(net::AbortSignal, MarketCallback<T>)>;

    // `send` must ask with `archive` = true.
    template <typename T>
    void send(ArchivePurpose purpose, const ChainAttempt& attempt, Sender<T> sender, MarketCallback<T> done)
    {
        const quint64 id = begin(purpose);
        attempt.signal().onAbort([this, alive = std::weak_ptr<bool>(m_alive), id] {
            if (!alive.expired())
                finish(id, false);
        });
        sendOnce<T>(id, 1, attempt, std::move(sender), std::move(done));
    }

    // Forgets every load (their answers may still come and are then not counted).
    void clear() { m_loads.clear(); }
    std::optional<ArchiveProgress> progress() const;
    // Grows with every progress step and every finished archive request.
    int seq() const { return m_seq; }

private:
    struct Load {
        ArchivePurpose purpose;
        std::optional<double> daysLeft;
        std::optional<double> daysNeeded;
        std::optional<qint64> from;
        std::optional<qint64> to;
    };

    template <typename T>
    void sendOnce(quint64 id, int attemptNo, const ChainAttempt& attempt, Sender<T> sender, MarketCallback<T> done)
    {
        sender(attempt.signal(), [this, alive = std::weak_ptr<bool>(m_alive), id, attemptNo, attempt, sender,
                                  done](const MarketResult<T>& result) {
            if (alive.expired())
                return;
            if (!result.ok()) {
                if (auto loading = archiveLoadingOf(*result.error); loading && attemptNo < kMaxAttempts) {
                    progressed(id, *loading);
                    attempt.touch();
                    sendOnce<T>(id, attemptNo + 1, attempt, sender, done);
                    return;
                }
            }
            finish(id, result.ok());
            done(result);
        });
    }

    quint64 begin(ArchivePurpose purpose);
    void progressed(quint64 id, const ArchiveLoading& loading);
    void finish(quint64 id, bool succeeded);

    std::function<void()> m_changed;
    std::map<quint64, Load> m_loads;
    quint64 m_nextId = 1;
    int m_seq = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::market
