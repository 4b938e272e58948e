#pragma once
// Loads the order-book heatmap columns of the span the chart's store covers: at most the newest
// 2000 columns, in requests of at most 400, complete columns cached and never asked again,
// through its own RetryQueue.

#include "ui/market/Coverage.h"
#include "ui/market/HeatLayer.h"
#include "ui/market/MarketApi.h"
#include "ui/market/RetryQueue.h"

#include <functional>
#include <map>
#include <optional>

namespace talvo::market {

struct HeatmapState final {
    HeatLayer layer;    // null when no column has data
    bool empty = false; // columns were loaded but none has data
    std::optional<net::RequestError> error;
    std::optional<Trouble> trouble;
    std::optional<double> scale; // the largest quantity the drawing used
};

// The span of a store worth the heatmap (epoch ms), or nothing when there is none.
std::optional<MsSpan> heatmapSpanOf(const ChartStore& store, TimeFrame tf);

class HeatmapLoader final {
public:
    static constexpr int kMaxColumns = 2000;
    static constexpr int kColumnsPerRequest = 400;

    HeatmapLoader(net::ServiceClient& client, std::function<void(const HeatmapState&)> onState);
    ~HeatmapLoader();
    HeatmapLoader(const HeatmapLoader&) = delete;
    HeatmapLoader& operator=(const HeatmapLoader&) = delete;

    // `range` is null when the heatmap is off, not in the plan, or there is no store.
    void set(const std::optional<QString>& instrument, TimeFrame tf, std::optional<MsSpan> range);
    void poke() { m_queue.poke(); }
    void drawn(double scale);
    void dispose();

    const HeatmapState& state() const { return m_state; }
    QStringList requestKeys() const { return m_queue.keys(); }

private:
    qint64 dueOf(qint64 periodStart, qint64 spanEnd) const;
    qint64 firstPeriod() const;
    bool isUseful(const MsSpan& request) const;
    void planMissing();
    void ask(const MsSpan& span);
    void merge(const MsSpan& request, const HeatmapAnswer& answer);
    void redraw();
    void reset();
    void report();

    net::ServiceClient& m_client;
    std::function<void(const HeatmapState&)> m_onState;
    QString m_context;
    QString m_instrument;
    TimeFrame m_tf = TimeFrame::M1;
    std::optional<HeatColumnCache> m_cache;
    quint64 m_cacheId = 0;
    MsSpan m_target;
    std::map<QString, MsSpan> m_requests;
    HeatmapState m_state;
    bool m_disposed = false;
    RetryQueue m_queue;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::market
