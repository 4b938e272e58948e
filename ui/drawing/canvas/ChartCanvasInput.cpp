// The pointer and keyboard side of ChartCanvas: crosshair, scrolling, zooming, axis gestures.

#include "ui/drawing/canvas/ChartCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace talvo::canvas {

namespace {

constexpr double kClickSlopPx = 3;
constexpr double kWheelZoomStep = 1.2;
constexpr double kKeyZoomStep = 1.2;
// Dragging an axis this far scales it by e.
constexpr double kAxisDragPxPerE = 200.0;
// The angle delta of one wheel notch (15 degrees, in eighths of a degree).
constexpr double kWheelNotch = 120.0;
constexpr double kWheelScrollBarsPerNotch = 5;
// The arrow keys scroll this fraction of the visible bars.
constexpr double kKeyScrollStepsPerView = 10;

} // namespace

void ChartCanvas::setCrosshairPosition(QPointF point)
{
    crosshair_ = point;
    canvasLayout();
    model_.invalidate(RedrawLevel::Cursor);
    CrosshairInfo info{hitTest(point), {}};
    if (info.hit.time)
        info.values = seriesValuesAt(model_, *info.hit.time);
    emit crosshairMoved(info);
}

void ChartCanvas::clearCrosshair()
{
    if (!crosshair_)
        return;
    crosshair_.reset();
    model_.invalidate(RedrawLevel::Cursor);
    emit crosshairLeft();
}

void ChartCanvas::timeScaleChanged()
{
    model_.invalidate(RedrawLevel::Full);
    emit visibleRangeChanged(model_.timeScale().visibleLogicalRange());
    if (crosshair_)
        setCrosshairPosition(*crosshair_);
}

void ChartCanvas::resetTimeScale()
{
    if (model_.timeScale().reset())
        timeScaleChanged();
    emit timeScaleReset();
}

void ChartCanvas::setBarSpacing(double spacing)
{
    if (model_.timeScale().setBarSpacing(spacing))
        timeScaleChanged();
}

void ChartCanvas::setRightOffset(double bars)
{
    if (model_.timeScale().setRightOffset(bars))
        timeScaleChanged();
}

void ChartCanvas::fitContent()
{
    TimeScale& scale = model_.timeScale();
    if (scale.pointCount() == 0 || canvasLayout().plotWidth <= 0)
        return;
    const bool spacingChanged = scale.setBarSpacing(canvasLayout().plotWidth / double(scale.pointCount()));
    if (scale.setRightOffset(0) || spacingChanged)
        timeScaleChanged();
}

void ChartCanvas::zoomAt(double xPx, double factor)
{
    TimeScale& scale = model_.timeScale();
    if (factor > 0 && scale.zoomAt(xPx, scale.barSpacing() * factor))
        timeScaleChanged();
}

void ChartCanvas::scrollByBars(double bars)
{
    if (model_.timeScale().scrollByBars(bars))
        timeScaleChanged();
}

void ChartCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    canvasLayout();
    int pane = -1;
    const CanvasRegion region = layout_.regionAt(event->position().toPoint(), &pane);
    drag_ = {};
    drag_.active = true;
    drag_.startHit = hitTest(event->position());
    drag_.start = event->position();
    drag_.pane = pane;
    drag_.startRightOffset = model_.timeScale().rightOffset();
    drag_.startSpacing = model_.timeScale().barSpacing();
    if (region == CanvasRegion::Pane && interaction_.dragScrolls) {
        drag_.kind = DragKind::Scroll;
    } else if (region == CanvasRegion::PriceAxis && interaction_.priceAxisDragScales) {
        drag_.kind = DragKind::PriceScale;
        drag_.startRange = model_.pane(pane).priceScale.range();
    } else if (region == CanvasRegion::TimeAxis && interaction_.timeAxisDragZooms) {
        drag_.kind = DragKind::TimeZoom;
    }
    emit pressed(drag_.startHit);
}

void ChartCanvas::dragTo(QPointF point)
{
    const QPointF delta = point - drag_.start;
    drag_.moved = drag_.moved || std::abs(delta.x()) > kClickSlopPx || std::abs(delta.y()) > kClickSlopPx;
    if (!drag_.moved)
        return;
    emit dragged(drag_.startHit, delta);
    TimeScale& scale = model_.timeScale();
    switch (drag_.kind) {
    case DragKind::Scroll:
        if (scale.setRightOffset(drag_.startRightOffset - delta.x() / scale.barSpacing()))
            timeScaleChanged();
        break;
    case DragKind::TimeZoom: {
        // Dragging right widens the bars, anchored at the right edge of the plot.
        const double spacing = drag_.startSpacing * std::exp(delta.x() / kAxisDragPxPerE);
        if (scale.zoomAt(scale.width(), spacing))
            timeScaleChanged();
        break;
    }
    case DragKind::PriceScale: {
        // Dragging down shows more values (the candles shrink).
        PriceScale& prices = model_.priceScale(drag_.pane);
        prices.setFixedRange(drag_.startRange);
        prices.scaleBy(std::exp(delta.y() / kAxisDragPxPerE));
        model_.invalidate(RedrawLevel::Light, drag_.pane);
        break;
    }
    case DragKind::None: break;
    }
}

void ChartCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_.active && (event->buttons() & Qt::LeftButton))
        dragTo(event->position());
    else
        updateCursorShape(event->position());
    setCrosshairPosition(event->position());
}

void ChartCanvas::updateCursorShape(QPointF point)
{
    const CanvasRegion region = layout_.regionAt(point.toPoint());
    const bool scalesPrices = region == CanvasRegion::PriceAxis && interaction_.priceAxisDragScales;
    const bool zoomsTime = region == CanvasRegion::TimeAxis && interaction_.timeAxisDragZooms;
    if (scalesPrices)
        setCursor(Qt::SizeVerCursor);
    else if (zoomsTime)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void ChartCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const bool click = drag_.active && !drag_.moved;
    drag_ = {};
    const HitInfo hit = hitTest(event->position());
    emit released(hit);
    if (click)
        emit clicked(hit);
}

void ChartCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    canvasLayout();
    const HitInfo hit = hitTest(event->position());
    emit doubleClicked(hit);
    if (!interaction_.doubleClickResets)
        return;
    const CanvasRegion region = hit.region;
    const int pane = hit.pane;
    if (region == CanvasRegion::TimeAxis) {
        resetTimeScale();
    } else if (region == CanvasRegion::PriceAxis) {
        model_.priceScale(pane).setAutoScale(true);
        model_.invalidate(RedrawLevel::Light, pane);
    }
}

void ChartCanvas::wheelEvent(QWheelEvent* event)
{
    if (!interaction_.wheelZooms)
        return QWidget::wheelEvent(event);
    const QPoint angle = event->angleDelta();
    if (angle.y() != 0)
        zoomAt(event->position().x(), std::pow(kWheelZoomStep, angle.y() / kWheelNotch));
    else if (angle.x() != 0)
        scrollByBars(-angle.x() / kWheelNotch * kWheelScrollBarsPerNotch);
    event->accept();
}

void ChartCanvas::keyPressEvent(QKeyEvent* event)
{
    if (!interaction_.keyboard)
        return QWidget::keyPressEvent(event);
    const double visibleBars = model_.timeScale().width() / model_.timeScale().barSpacing();
    const double step = std::max(1.0, std::round(visibleBars / kKeyScrollStepsPerView));
    switch (event->key()) {
    case Qt::Key_Left: scrollByBars(-step); break;
    case Qt::Key_Right: scrollByBars(step); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomAt(model_.timeScale().width(), kKeyZoomStep); break;
    case Qt::Key_Minus: zoomAt(model_.timeScale().width(), 1 / kKeyZoomStep); break;
    case Qt::Key_Home: resetTimeScale(); break;
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void ChartCanvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    clearCrosshair();
}

} // namespace talvo::canvas
