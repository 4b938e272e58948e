#pragma once
// The market closures of the open instrument for the chart: asked from 00:00 UTC of the first
// bar's day until a week from now, again when the instrument or that day changes (the request
// before is aborted). A request refused by a rate-limit pause waits for its end and goes again; a
// failed request leaves the chart without closures.

#include "ui/market/MarketRecords.h"
#include "ui/net/AbortSignal.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace talvo::core {
class Timers;
}
namespace talvo::net {
class ServiceClient;
}

namespace talvo::chart {

class ChartClosures final {
public:
    static constexpr qint64 kAheadMs = 7 * 24 * 3600 * 1000LL;

    // `changed` runs when an answer arrived (not from within follow).
    ChartClosures(net::ServiceClient& client, core::Timers& timers, std::function<void()> changed);
    ~ChartClosures();
    ChartClosures(const ChartClosures&) = delete;
    ChartClosures& operator=(const ChartClosures&) = delete;

    // The store's first bar (epoch s) for the instrument; asks again only when the day changed.
    void follow(const QString& canonical, qint64 firstBarSec);
    const std::vector<market::Closure>& closures() const { return m_closures; }

private:
    net::ServiceClient& m_client;
    core::Timers& m_timers;
    std::function<void()> m_changed;
    QString m_canonical;
    std::optional<qint64> m_dayStartMs;
    std::optional<net::AbortController> m_request;
    std::vector<market::Closure> m_closures;
    int m_generation = 0;
};

} // namespace talvo::chart
