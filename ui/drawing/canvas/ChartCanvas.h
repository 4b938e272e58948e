#pragma once
// The chart widget: paints a ChartModel with cached layers (one per pane, one for the time axis)
// and the crosshair on top, and turns mouse and keyboard input into scrolling, zooming and
// crosshair notifications. Redraw requests merge and are painted once per frame.

#include "ui/drawing/canvas/CanvasLayout.h"
#include "ui/drawing/canvas/CanvasStyle.h"
#include "ui/drawing/canvas/ChartModel.h"
#include "ui/drawing/canvas/HitTest.h"
#include "ui/drawing/canvas/PaneGeometry.h"
#include "ui/drawing/canvas/TimeLabels.h"

#include <QHash>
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
    int timeAxisRenders = 0;
};

class ChartCanvas final : public QWidget {
    Q_OBJECT

public:
    explicit ChartCanvas(QWidget* parent = nullptr);
    ~ChartCanvas() override;

    ChartModel& model() { return model_; }
    const ChartModel& model() const { return model_; }

    const CanvasStyle& canvasStyle() const { return style_; }
    void setCanvasStyle(const CanvasStyle& style);
    void setTimeLabelFormatter(std::shared_ptr<const TimeLabelFormatter> formatter);
    const TimeLabelFormatter& timeLabelFormatter() const { return *timeLabels_; }
    // The tick marks the time axis chose at the last layout (x in plot pixels), left to right.
    const std::vector<TimeTick>& timeTicks() const { return ticks_; }
    void setInteractionOptions(const InteractionOptions& options) { interaction_ = options; }
    void setCrosshairOptions(const CrosshairOptions& options);

    // Moves the crosshair as the pointer would (and notifies); clearing hides it.
    void setCrosshairPosition(QPointF point);
    void clearCrosshair();
    std::optional<QPointF> crosshairPosition() const { return crosshair_; }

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

    const RenderStats& renderStats() const { return stats_; }
    void resetRenderStats() { stats_ = {}; }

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
    void renderPaneLayer(int pane);
    void renderTimeAxisLayer();
    void paintSeparators(QPainter& painter) const;
    void paintCrosshair(QPainter& painter);
    const QString& tickLabel(const TimeTick& tick);
    void timeScaleChanged();
    void dragTo(QPointF point);
    void updateCursorShape(QPointF point);

    ChartModel model_;
    CanvasStyle style_;
    std::shared_ptr<const TimeLabelFormatter> timeLabels_;
    InteractionOptions interaction_;
    CrosshairOptions crosshairOptions_;
    CanvasLayout layout_;
    std::vector<TimeTick> ticks_;
    std::vector<QPixmap> paneLayers_;
    QPixmap timeAxisLayer_;
    QHash<quint64, QString> tickLabels_;
    double ratioOverride_ = 0;
    double layerRatio_ = 0;
    bool layoutDirty_ = true;
    std::optional<QPointF> crosshair_;
    Drag drag_;
    RenderStats stats_;
};

} // namespace talvo::canvas
