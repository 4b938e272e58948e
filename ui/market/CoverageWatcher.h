#pragma once
// Follows the open instrument's coverage: asked when started and again 300 s after each ask; a
// refresh asks again 3 s after the last ask started (several refreshes before then make one ask).
// A rate-limit pause holds the ask until it ends. An answer equal to the coverage held is not
// handed on, so the loaders are not disturbed by a coverage that did not change.

#include "ui/core/Timers.h"
#include "ui/market/Coverage.h"
#include "ui/net/AbortSignal.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace talvo::net {
class ServiceClient;
}

namespace talvo::market {

// Equal in everything the loaders read: the history start, the database's bounds, the archive's
// limits and every loaded span.
bool sameCoverageContent(const Coverage& a, const Coverage& b);

class CoverageWatcher final {
public:
    static constexpr qint64 kRefetchMs = 300000;
    static constexpr qint64 kRefreshAfterMs = 3000;
    using Changed = std::function<void(const Coverage& coverage)>;

    // Starts asking at once; `changed` runs with each new coverage (never from within a call here).
    CoverageWatcher(net::ServiceClient& client, QString canonical, Changed changed);
    ~CoverageWatcher();
    CoverageWatcher(const CoverageWatcher&) = delete;
    CoverageWatcher& operator=(const CoverageWatcher&) = delete;

    const QString& instrument() const { return m_canonical; }
    const std::optional<Coverage>& coverage() const { return m_coverage; }
    // Asks for a fresh coverage soon.
    void refresh();
    // Asks nothing more and hands nothing on.
    void stop();

private:
    void fetch();
    void armRefetch();

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    QString m_canonical;
    Changed m_changed;
    std::optional<Coverage> m_coverage;
    std::unique_ptr<net::AbortController> m_request;
    core::TimerId m_refetchTimer = 0;
    core::TimerId m_refreshTimer = 0;
    qint64 m_lastFetchMs = 0;
    bool m_stopped = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::market
