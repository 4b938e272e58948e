#pragma once
// The order-book heatmap of the chart: loads the columns of the store's span while the plan has
// the order book and the user's setting shows it, hands the layer with the user's threshold and
// opacity to the chart, and tells the loader the scale the chart drew with.

#include "ui/market/HeatmapLoader.h"

#include <functional>
#include <optional>

namespace talvo::drawing {
class ChartController;
}

namespace talvo::chart {

struct HeatWants final {
    std::optional<QString> instrument; // canonical
    market::TimeFrame tf = market::TimeFrame::M15;
    bool shown = false; // entitled and switched on
    double threshold = 0.1;
    double opacity = 1;
};

class ChartHeatLink final {
public:
    // `changed` runs after every new loader state (scale, emptiness, trouble).
    ChartHeatLink(net::ServiceClient& client, std::function<void()> changed);
    ~ChartHeatLink();
    ChartHeatLink(const ChartHeatLink&) = delete;
    ChartHeatLink& operator=(const ChartHeatLink&) = delete;

    // The chart to draw on; it may be rebuilt, so it is handed over again each time.
    void setChart(drawing::ChartController* chart);
    // Called after every store change and every change of the wants.
    void follow(const HeatWants& wants, const market::ChartStore* store);
    void poke() { m_loader.poke(); }
    // The largest quantity the chart drew with.
    void drawn(std::optional<double> scale);

    const market::HeatmapState& state() const { return m_loader.state(); }
    const market::HeatmapLoader& loader() const { return m_loader; }

private:
    void draw();

    std::function<void()> m_changed;
    market::HeatmapLoader m_loader;
    drawing::ChartController* m_chart = nullptr;
    HeatWants m_wants;
    market::HeatLayer m_drawnLayer;
    std::optional<std::pair<double, double>> m_drawnLook; // threshold, opacity
};

} // namespace talvo::chart
