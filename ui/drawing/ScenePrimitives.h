#pragma once
// The chart's own drawings on the canvas panes: the backdrop under the series (closures, the
// history edge, channel bands, the heatmap, the now line with the future shade), the overlay on
// the candles (synthetic-candle boxes and MFRACTAL triangles), and the forward lines.

#include "ui/drawing/ChartScene.h"
#include "ui/drawing/canvas/CanvasPrimitive.h"

#include <memory>

namespace talvo::drawing {

// x of a scene time on a pane, interpolating between candles for times that are not on the axis.
std::optional<double> sceneX(const ChartScene& scene, const canvas::PaneGeometry& geometry, qint64 timeSec);

class BackdropPrimitive final : public canvas::CanvasPrimitive {
public:
    enum class Role { Price, SubPane };
    BackdropPrimitive(const ChartScene& scene, Role role);
    // Painted between the bands and the now line on the price pane.
    void setHeatmap(std::shared_ptr<canvas::CanvasPrimitive> heatmap) { m_heatmap = std::move(heatmap); }
    void paint(QPainter& painter, const canvas::PaneGeometry& geometry) override;

private:
    const ChartScene& m_scene;
    Role m_role;
    std::shared_ptr<canvas::CanvasPrimitive> m_heatmap;
};

class CandleOverlayPrimitive final : public canvas::CanvasPrimitive {
public:
    explicit CandleOverlayPrimitive(const ChartScene& scene);
    void paint(QPainter& painter, const canvas::PaneGeometry& geometry) override;

private:
    void paintSyntheticBoxes(QPainter& painter, const canvas::PaneGeometry& geometry);
    void paintTriangles(QPainter& painter, const canvas::PaneGeometry& geometry);
    const ChartScene& m_scene;
};

class ForwardLinesPrimitive final : public canvas::CanvasPrimitive {
public:
    ForwardLinesPrimitive(const ChartScene& scene, int pane);
    void paint(QPainter& painter, const canvas::PaneGeometry& geometry) override;

private:
    const ChartScene& m_scene;
    int m_pane;
};

// The painting steps, shared by the primitives (device pixels, origin at the pane's top-left).
void paintHatch(QPainter& painter, int left, int right, int heightPx, double ratio, const QColor& colour, bool rising);
void paintNowLine(QPainter& painter, int x, const QSize& bitmap, double ratio, const ChartScene& scene);

} // namespace talvo::drawing
