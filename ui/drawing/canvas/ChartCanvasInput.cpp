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

// canvasLayout() runs first, with its result unused, so the layout is brought up to date before
// hitTest reads it. The crosshair is stored and repainted at the cursor level only.
void ChartCanvas::setCrosshairPosition(QPointF point)
{
    m_crosshair = point;
    canvasLayout();
    m_model.invalidate(RedrawLevel::Cursor);
    // Series values are filled in only when the point falls on an existing bar time. Otherwise the
    // signal carries the hit with an empty value list.
    CrosshairInfo info{hitTest(point), {}};
    if (info.hit.time)
        info.values = seriesValuesAt(m_model, *info.hit.time);
    emit crosshairMoved(info);
}

void ChartCanvas::clearCrosshair()
{
    // Does nothing when no crosshair is shown, so repeated calls emit crosshairLeft only once.
    if (!m_crosshair)
        return;
    m_crosshair.reset();
    m_model.invalidate(RedrawLevel::Cursor);
    emit crosshairLeft();
}

// Every time-scale change ends here: a full redraw, the new visible range, and the crosshair
// re-run at the same widget point so its bar and values follow the moved scale.
void ChartCanvas::timeScaleChanged()
{
    m_model.invalidate(RedrawLevel::Full);
    emit visibleRangeChanged(m_model.timeScale().visibleLogicalRange());
    if (m_crosshair)
        setCrosshairPosition(*m_crosshair);
}

void ChartCanvas::resetTimeScale()
{
    // timeScaleReset is emitted even when the reset changed nothing and no redraw followed.
    if (m_model.timeScale().reset())
        timeScaleChanged();
    emit timeScaleReset();
}

void ChartCanvas::setBarSpacing(double spacing)
{
    if (m_model.timeScale().setBarSpacing(spacing))
        timeScaleChanged();
}

void ChartCanvas::setRightOffset(double bars)
{
    if (m_model.timeScale().setRightOffset(bars))
        timeScaleChanged();
}

void ChartCanvas::fitContent()
{
    TimeScale& scale = m_model.timeScale();
    // With no points the division below would be by zero, and a non-positive plot width would give
    // a spacing of zero or less.
    if (scale.pointCount() == 0 || canvasLayout().plotWidth <= 0)
        return;
    // Fits every point into the plot, e.g. 800 px over 200 points gives a spacing of 4 px.
    const bool spacingChanged = scale.setBarSpacing(canvasLayout().plotWidth / double(scale.pointCount()));
    // The offset setter sits left of the ||, so it always runs even when the spacing already
    // changed.
    if (scale.setRightOffset(0) || spacingChanged)
        timeScaleChanged();
}

void ChartCanvas::zoomAt(double xPx, double factor)
{
    TimeScale& scale = m_model.timeScale();
    // zoomAt takes the new spacing, not the factor; a factor of zero or less is ignored.
    if (factor > 0 && scale.zoomAt(xPx, scale.barSpacing() * factor))
        timeScaleChanged();
}

void ChartCanvas::scrollByBars(double bars)
{
    if (m_model.timeScale().scrollByBars(bars))
        timeScaleChanged();
}

// The press records the start state (hit, position, pane, offset, spacing, price range). Each
// later move is computed from these values, not from the previous move. The drag kind comes from
// the pressed region and the enabled interactions; otherwise it stays as reset by m_drag = {}.
void ChartCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    canvasLayout();
    int pane = -1;
    const CanvasRegion region = m_layout.regionAt(event->position().toPoint(), &pane);
    m_drag = {};
    m_drag.active = true;
    m_drag.startHit = hitTest(event->position());
    m_drag.start = event->position();
    m_drag.pane = pane;
    m_drag.startRightOffset = m_model.timeScale().rightOffset();
    m_drag.startSpacing = m_model.timeScale().barSpacing();
    if (region == CanvasRegion::Pane && m_interaction.dragScrolls) {
        m_drag.kind = DragKind::Scroll;
    } else if (region == CanvasRegion::PriceAxis && m_interaction.priceAxisDragScales) {
        m_drag.kind = DragKind::PriceScale;
        m_drag.startRange = m_model.pane(pane).priceScale.range();
    } else if (region == CanvasRegion::TimeAxis && m_interaction.timeAxisDragZooms) {
        m_drag.kind = DragKind::TimeZoom;
    }
    emit pressed(m_drag.startHit);
}

void ChartCanvas::dragTo(QPointF point)
{
    const QPointF delta = point - m_drag.start;
    // Once past the slop on either axis the drag stays moved, even if the pointer returns near the
    // start.
    m_drag.moved = m_drag.moved || std::abs(delta.x()) > kClickSlopPx || std::abs(delta.y()) > kClickSlopPx;
    if (!m_drag.moved)
        return;
    emit dragged(m_drag.startHit, delta);
    TimeScale& scale = m_model.timeScale();
    switch (m_drag.kind) {
    case DragKind::Scroll:
        // The offset is the start offset minus the pixel delta in bars. Dragging 40 px right at 8
        // px spacing lowers the right offset by 5 bars, so the content follows the pointer.
        if (scale.setRightOffset(m_drag.startRightOffset - delta.x() / scale.barSpacing()))
            timeScaleChanged();
        break;
    case DragKind::TimeZoom: {
        // Dragging right widens the bars, anchored at the right edge of the plot.
        const double spacing = m_drag.startSpacing * std::exp(delta.x() / kAxisDragPxPerE);
        if (scale.zoomAt(scale.width(), spacing))
            timeScaleChanged();
        break;
    }
    case DragKind::PriceScale: {
        // Dragging down shows more values (the candles shrink).
        PriceScale& prices = m_model.priceScale(m_drag.pane);
        // The start range is restored before scaling, so the total factor is exp(dy/200) relative
        // to the press and does not compound across moves.
        prices.setFixedRange(m_drag.startRange);
        prices.scaleBy(std::exp(delta.y() / kAxisDragPxPerE));
        m_model.invalidate(RedrawLevel::Light, m_drag.pane);
        break;
    }
    case DragKind::None: break;
    }
}

void ChartCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // While the left button drags, the cursor shape is left as it was. The crosshair follows the
    // pointer in both cases.
    if (m_drag.active && (event->buttons() & Qt::LeftButton))
        dragTo(event->position());
    else
        updateCursorShape(event->position());
    setCrosshairPosition(event->position());
}

void ChartCanvas::updateCursorShape(QPointF point)
{
    const CanvasRegion region = m_layout.regionAt(point.toPoint());
    const bool scalesPrices = region == CanvasRegion::PriceAxis && m_interaction.priceAxisDragScales;
    const bool zoomsTime = region == CanvasRegion::TimeAxis && m_interaction.timeAxisDragZooms;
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
    // It is a click only if the press began on this widget and never passed the slop. m_drag is
    // cleared before the signals are sent.
    const bool click = m_drag.active && !m_drag.moved;
    m_drag = {};
    const HitInfo hit = hitTest(event->position());
    emit released(hit);
    if (click)
        emit clicked(hit);
}

void ChartCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // The layout is refreshed before the hit test, as in mousePressEvent.
    canvasLayout();
    const HitInfo hit = hitTest(event->position());
    emit doubleClicked(hit);
    // doubleClicked is emitted whether or not double-click resets are enabled.
    if (!m_interaction.doubleClickResets)
        return;
    const CanvasRegion region = hit.region;
    const int pane = hit.pane;
    if (region == CanvasRegion::TimeAxis) {
        resetTimeScale();
    } else if (region == CanvasRegion::PriceAxis) {
        // Turning autoscale back on undoes any scaling made by dragging the price axis.
        m_model.priceScale(pane).setAutoScale(true);
        m_model.invalidate(RedrawLevel::Light, pane);
    }
}

void ChartCanvas::wheelEvent(QWheelEvent* event)
{
    if (!m_interaction.wheelZooms)
        return QWidget::wheelEvent(event);
    const QPoint angle = event->angleDelta();
    // The vertical delta takes precedence, so a diagonal wheel delta only zooms. Zooming is
    // anchored at the pointer's x.
    if (angle.y() != 0)
        zoomAt(event->position().x(), std::pow(kWheelZoomStep, angle.y() / kWheelNotch));
    else if (angle.x() != 0)
        scrollByBars(-angle.x() / kWheelNotch * kWheelScrollBarsPerNotch);
    // The event is accepted even when both deltas are zero, so it never reaches the parent.
    event->accept();
}

void ChartCanvas::keyPressEvent(QKeyEvent* event)
{
    if (!m_interaction.keyboard)
        return QWidget::keyPressEvent(event);
    const double visibleBars = m_model.timeScale().width() / m_model.timeScale().barSpacing();
    // The step is a tenth of the visible bars, rounded, and at least 1. For example, 800 px at 8
    // px spacing shows 100 bars, so the step is 10.
    const double step = std::max(1.0, std::round(visibleBars / kKeyScrollStepsPerView));
    switch (event->key()) {
    case Qt::Key_Left: scrollByBars(-step); break;
    case Qt::Key_Right: scrollByBars(step); break;
    case Qt::Key_Plus:
    // Key zoom is anchored at the plot's right edge, as the time-axis drag is.
    case Qt::Key_Equal: zoomAt(m_model.timeScale().width(), kKeyZoomStep); break;
    case Qt::Key_Minus: zoomAt(m_model.timeScale().width(), 1 / kKeyZoomStep); break;
    case Qt::Key_Home: resetTimeScale(); break;
    // Unhandled keys go to the base class and are not accepted here.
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
