#pragma once
// The chart widget: paints a ChartModel with cached layers (one per pane, one for the time axis)
// and the crosshair on top, and turns mouse and keyboard input into scrolling, zooming and
// crosshair notifications. Redraw requests merge and are painted once per frame.

#include "ui/drawing/canvas/CanvasLayout.h"
#include "ui/drawing/canvas/CanvasStyle.h"
#include "ui/drawing/canvas/ChartModel.h"
#include "ui/drawing/canvas/HitTest.h"
#include "ui/drawing/canvas/PaneGeometry.h"
#include "ui/drawing/canvas/PaneLayers.h"
#include "ui/drawing/canvas/TimeLabels.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace talvo::canvas {

struct InteractionOptions {
    bool dragScrolls = true;
    bool wheelZooms = true;
    bool priceAxisDragScales = true;
    bool timeAxisDragZooms = true;
    // Double click on the time axis resets the time scale; on a price axis it restores autoscale.
    bool doubleClickResets = true;
    bool keyboard = true;
};

struct CrosshairOptions {
    bool visible = true;
    // The vertical line jumps to the centre of the nearest bar; the horizontal one stays free.
    bool snapToBars = true;
    LineDash dash = LineDash::LongDashed;
    bool labels = true;
};

// Counts of work done, so tests can see what a change repainted.
struct RenderStats {
    int frames = 0;
    int paneLayerRenders = 0;
    // Layers painted again only from a changed bar onwards (a live edit that kept the price scale).
    int paneTailRenders = 0;
    int timeAxisRenders = 0;
    int layouts = 0;
};

class ChartCanvas final : public QWidget {
    Q_OBJECT

public:
    explicit ChartCanvas(QWidget* parent = nullptr);
    ~ChartCanvas() override;

    ChartModel& model() { return m_model; }
    const ChartModel& model() const { return m_model; }

    const CanvasStyle& canvasStyle() const { return m_style; }
    void setCanvasStyle(const CanvasStyle& style);
    void setTimeLabelFormatter(std::shared_ptr<const TimeLabelFormatter> formatter);
    const TimeLabelFormatter& timeLabelFormatter() const { return *m_timeLabels; }
    // The tick marks the time axis chose at the last layout (x in plot pixels), left to right.
    const std::vector<TimeTick>& timeTicks() const { return m_ticks; }
    void setInteractionOptions(const InteractionOptions& options) { m_interaction = options; }
    void setCrosshairOptions(const CrosshairOptions& options);

    // Moves the crosshair as the pointer would (and notifies); clearing hides it.
    void setCrosshairPosition(QPointF point);
    void clearCrosshair();
    std::optional<QPointF> crosshairPosition() const { return m_crosshair; }

    HitInfo hitTest(QPointF point) const;
    // The layout for the current size and data (brought up to date first).
    const CanvasLayout& canvasLayout();
    PaneGeometry paneGeometry(int pane);

    // Back to the time scale's initial bar spacing and right offset.
    void resetTimeScale();
    // The time scale's spacing and right offset, clamped to its limits; the canvas repaints and
    // reports the new range. (Changing the TimeScale directly needs model().invalidate(Full).)
    void setBarSpacing(double spacing);
    void setRightOffset(double bars);
    // All bars across the plot (as far as the spacing limits allow), the newest at the right edge.
    void fitContent();
    // Changes the bar spacing keeping the bar under xPx in place.
    void zoomAt(double xPx, double factor);
    void scrollByBars(double bars);

    // Renders at this ratio instead of the screen's (0: the screen's); for offscreen images.
    void setPixelRatioOverride(double ratio);
    double pixelRatio() const;
    // Paints one frame (the widget's size, logical pixels) with any painter.
    void paintFrame(QPainter& painter);

    const RenderStats& renderStats() const { return m_stats; }
    void resetRenderStats() { m_stats = {}; }

signals:
    void crosshairMoved(const talvo::canvas::CrosshairInfo& info);
    void crosshairLeft();
    void visibleRangeChanged(talvo::canvas::LogicalRange range);
    void clicked(const talvo::canvas::HitInfo& hit);
    // The raw left-button gestures, for callers that add their own axis behaviour.
    void pressed(const talvo::canvas::HitInfo& hit);
    void dragged(const talvo::canvas::HitInfo& start, QPointF delta);
    void released(const talvo::canvas::HitInfo& hit);
    void doubleClicked(const talvo::canvas::HitInfo& hit);
    void timeScaleReset();
    // The pane rectangles or the plot width changed (see canvasLayout()).
    void layoutChanged();
    // The time axis chose other tick marks (see timeTicks()).
    void timeTicksChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class DragKind { None, Scroll, PriceScale, TimeZoom };
    struct Drag {
        DragKind kind = DragKind::None;
        bool active = false;
        HitInfo startHit;
        QPointF start;
        double startRightOffset = 0;
        double startSpacing = 0;
        ValueRange startRange;
        int pane = -1;
        bool moved = false;
    };

    void prepareFrame();
    void relayout();
    int neededPriceAxisWidth() const;
    // A pane's layer in device pixels.
    QSize paneLayerSize(int pane) const;
    void renderPaneLayer(int pane);
    void renderPaneTail(int pane, int firstChangedIndex);
    void paintIntoPaneLayer(int pane, const QRegion& region);
    std::vector<ValueRange> paneScaleRanges(int pane) const;
    void renderTimeAxisLayer();
    void paintSeparators(QPainter& painter) const;
    void paintCrosshair(QPainter& painter);
    const QString& tickLabel(const TimeTick& tick);
    void timeScaleChanged();
    void dragTo(QPointF point);
    void updateCursorShape(QPointF point);

    ChartModel m_model;
    CanvasStyle m_style;
    std::shared_ptr<const TimeLabelFormatter> m_timeLabels;
    InteractionOptions m_interaction;
    CrosshairOptions m_crosshairOptions;
    CanvasLayout m_layout;
    std::vector<TimeTick> m_ticks;
    PaneLayers m_paneLayers;
    // Per pane, what moved with the newest values at the last paint (see paneLiveRects).
    std::vector<std::vector<QRect>> m_paneLiveRects;
    QPixmap m_timeAxisLayer;
    QHash<quint64, QString> m_tickLabels;
    double m_ratioOverride = 0;
    double m_layerRatio = 0;
    bool m_layoutDirty = true;
    quint64 m_laidOutAtInvalidation = 0; // the model's full invalidations at the last layout
    std::optional<QPointF> m_crosshair;
    Drag m_drag;
    RenderStats m_stats;
};

} // namespace talvo::canvas
