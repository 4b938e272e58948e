#pragma once
// Keeps the chart page's status current: gathers the inputs from the page's sources, derives the
// ChartStatus at the clock's now and tells the bar and the chip. While an age is shown it ticks
// every second (the age, and with it the delayed state, move with the clock); an archive load
// is re-derived once it has been under way long enough to be mentioned.

#include "ui/chart/status/ChartStatus.h"
#include "ui/core/Timers.h"

#include <QObject>

namespace talvo::core {
class NetworkStatus;
}
namespace talvo::net {
class RateLimitCountdown;
}
namespace talvo::market {
struct ChartStore;
struct LoaderState;
} // namespace talvo::market

namespace talvo::status {

class ChartStatusTracker final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kAgeTickMs = 1000;

    explicit ChartStatusTracker(core::Timers& timers, QObject* parent = nullptr);
    ~ChartStatusTracker() override;

    // Follows the system's online flag and the rate-limit countdown from now on.
    void followNetwork(core::NetworkStatus& network);
    void followRateLimit(net::RateLimitCountdown& countdown);

    // The loader's state and the store shown (null without one): the current window's failure,
    // the trouble of the other chains, the store's asOf, older pages and the archive load.
    void setLoader(const market::LoaderState& state, const market::ChartStore* store);
    void setHeatmapTrouble(std::optional<market::Trouble> trouble);
    void setReplaying(bool replaying);
    void setZones(const QString& userZone, const QString& exchangeZone);
    void setOnline(bool online);
    void setRatePause(std::optional<int> seconds);

    const ChartStatus& status() const { return m_status; }
    // The inputs of the last derivation (nowMs is the clock's now at that time).
    const ChartStatusInputs& inputs() const { return m_inputs; }
    bool ticking() const { return m_tick != 0; }

signals:
    void changed(const talvo::status::ChartStatus& status);

private:
    void update();
    void armTimers(const ChartStatus& status);

    core::Timers& m_timers;
    ChartStatusInputs m_inputs;
    ChartStatus m_status;
    core::TimerId m_tick = 0;
    core::TimerId m_archiveTimer = 0;
};

} // namespace talvo::status

Q_DECLARE_METATYPE(talvo::status::ChartStatus)
