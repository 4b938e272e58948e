/*
 * Feeds the heatmap loader from the wants and the store's span, and hands the layer to the chart
 * after each follow, chart handover and loader state. draw compares the layer and look with the
 * last ones sent and skips repeats.
 */
#include "ui/chart/ChartHeatLink.h"

#include "ui/drawing/ChartController.h"

namespace talvo::chart {

ChartHeatLink::ChartHeatLink(net::ServiceClient& client, std::function<void()> changed)
    : m_changed(std::move(changed))
    , m_loader(client, [this](const market::HeatmapState&) {
        // A new loader state is drawn first and reported after.
        draw();
        if (m_changed)
            m_changed();
    })
{
}

ChartHeatLink::~ChartHeatLink()
{
    // The loader is disposed while this object is still whole, since its callback calls draw and
    // m_changed.
    m_loader.dispose();
}

void ChartHeatLink::setChart(drawing::ChartController* chart)
{
    m_chart = chart;
    // A newly handed chart has nothing drawn yet, so the last sent values are forgotten and draw
    // sends in full.
    m_drawnLayer.reset();
    m_drawnLook.reset();
    draw();
}

void ChartHeatLink::follow(const HeatWants& wants, const market::ChartStore* store)
{
    m_wants = wants;
    const std::optional<market::MsSpan> span =
        wants.shown && store ? market::heatmapSpanOf(*store, wants.tf) : std::nullopt;
    m_loader.set(wants.instrument, wants.tf, span);
    draw();
}

void ChartHeatLink::drawn(std::optional<double> scale)
{
    if (scale)
        m_loader.drawn(*scale);
}

void ChartHeatLink::draw()
{
    if (!m_chart)
        return;
    // Hidden means no layer at all, not a layer drawn transparent.
    const market::HeatLayer layer = m_wants.shown ? m_loader.state().layer : nullptr;
    const std::pair look{m_wants.threshold, m_wants.opacity};
    if (layer == m_drawnLayer && m_drawnLook == look)
        return;
    m_drawnLayer = layer;
    m_drawnLook = look;
    m_chart->setHeat({layer, look.first, look.second});
}

} // namespace talvo::chart
