#pragma once
// Draws the order-book heatmap behind the candles of the price pane: each column's rows as colours
// of the heat ramp (merged to whole device pixels as the zoom needs), the newest column's depth
// bars at the right edge, and reports the colour scale it measured.

#include "ui/drawing/canvas/CanvasPrimitive.h"
#include "ui/drawing/heatmap/ColumnStore.h"
#include "ui/drawing/heatmap/HeatGeometry.h"
#include "ui/drawing/heatmap/HeatRamp.h"
#include "ui/drawing/heatmap/HeatRaster.h"
#include "ui/drawing/heatmap/HeatScale.h"
#include "ui/drawing/heatmap/SlotRows.h"

#include <QColor>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace talvo::widgets {
struct DesignTokens;
}

namespace talvo::heatmap {

// The chart settings the heatmap follows.
struct HeatSettings final {
    double threshold = 0.1; // cells below this share of the scale are hidden; 0 … 0.9
    double opacity = 1;     // of the heat pixels and depth bars; 0.2 … 1
    friend bool operator==(const HeatSettings&, const HeatSettings&) = default;
};

// What the heatmap takes from the chart's theme and colour scheme.
struct HeatTheme final {
    bool dark = true;
    std::array<QString, 5> heatStops; // "#rrggbb"; others are left out of the ramp
    QColor up;                        // bid depth bars
    QColor down;                      // ask depth bars
};

// The theme's up and down colours with the colour scheme's heat stops.
HeatTheme heatThemeOf(const widgets::DesignTokens& tokens, bool dark, const std::array<QString, 5>& heatStops);

class HeatmapPainter final : public canvas::CanvasPrimitive {
public:
    // Called with the new colour scale, or none, after the drawing that changed it.
    using ScaleCallback = std::function<void(std::optional<double> scale)>;

    HeatmapPainter();
    ~HeatmapPainter() override;
    HeatmapPainter(const HeatmapPainter&) = delete;
    HeatmapPainter& operator=(const HeatmapPainter&) = delete;

    // A null or empty layer resets: every cache and buffer is dropped and no scale is reported.
    void setLayer(market::HeatLayer layer);
    // Values are clamped to their ranges; a value that is not a number keeps the default.
    void setSettings(const HeatSettings& settings);
    // Rebuilds the ramp; the chart is redrawn after a theme or heat-stop change.
    void setTheme(const HeatTheme& theme);
    void setOnHeatScale(ScaleCallback callback) { m_onHeatScale = std::move(callback); }

    const HeatSettings& settings() const { return m_settings; }
    const QList<QString>& ramp() const { return m_ramp; }
    // The scale of the last drawing (none when 0 or never drawn).
    std::optional<double> scale() const { return m_scale; }

    void paint(QPainter& painter, const canvas::PaneGeometry& geometry) override;

private:
    double scaleFor(const MergeKey& key);
    const RowEdges* edgesFor(double step, double minPrice, double maxPrice, const canvas::PaneGeometry& geometry);
    // The drawn columns with their levels and row edges; false when a row edge has no position.
    bool collectColumns(const ColumnPlacement& placement, const canvas::PaneGeometry& geometry, const MergeKey& key,
                        double scale, double minPrice, double maxPrice);
    void rasterise(QPainter& painter, const canvas::PaneGeometry& geometry, const ColumnPlacement& placement);
    void noteScale(std::optional<double> scale);
    void deliverScale();

    ColumnStore m_store;
    HeatSettings m_settings;
    HeatTheme m_theme;
    QList<QString> m_ramp;
    HeatPixels m_pixels{};

    // The scale with the layer and merge key it was computed for.
    market::HeatLayer m_scaleLayer;
    MergeKey m_scaleKey;
    double m_cachedScale = 0;
    std::vector<double> m_samples;

    // Per frame scratch, kept for its capacity.
    std::vector<RowEdges> m_edges;
    std::vector<DrawnColumn> m_drawn;
    std::vector<int> m_slots;
    HeatRaster m_raster;
    SlotRows m_slotRows;

    std::optional<double> m_scale;
    std::optional<double> m_delivered;
    bool m_deliveryPending = false;
    ScaleCallback m_onHeatScale;
    // Queued deliveries go with it, so none reaches a destroyed painter.
    std::unique_ptr<QObject> m_deliveries = std::make_unique<QObject>();
};

} // namespace talvo::heatmap
