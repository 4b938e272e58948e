// The pointer side of ChartController: hover and focus of lines, forward-line hits and clicks,
// and the pointer's gestures on the axes.

#include "ui/drawing/ChartController.h"
#include "ui/drawing/LineHitTest.h"
#include "ui/drawing/ScenePrimitives.h"
#include "ui/drawing/view/ExchangeTimeRow.h"
#include "ui/drawing/view/ViewMechanics.h"
#include "ui/indicators/ForwardLeads.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <cmath>

namespace talvo::drawing {

namespace {

// Gives the point of a series at a logical index only when the time axis has a time there and the
// series has a record at exactly that time. Both the value and its y must be finite; x comes from
// the pane geometry.
std::optional<QPointF> seriesPoint(const canvas::Series& series, const canvas::PaneGeometry& geometry,
                                   const canvas::ChartModel& model, int index)
{
    const auto time = geometry.timeScale->timeAt(index);
    if (!time)
        return std::nullopt;
    const int record = series.lowerBound(*time);
    if (record >= series.size() || series.timeAt(record) != *time)
        return std::nullopt;
    const double value = series.valueAt(record);
    const double y = model.scaleOf(series).valueToY(value);
    if (!std::isfinite(value) || !std::isfinite(y))
        return std::nullopt;
    return QPointF(geometry.xOfIndex(index), y);
}

} // namespace

// Collects up to four points per hover line, at indices floor-1 through floor+2 around the
// pointer. Indices without a point are skipped. The nearest line wins, and later entries in the
// pane's list win ties.
std::optional<QString> ChartController::lineAt(QPointF point) const
{
    if (!m_canvas)
        return std::nullopt;
    const canvas::HitInfo hit = m_canvas->hitTest(point);
    if (hit.pane < 0 || std::size_t(hit.pane) >= m_hoverLists.size())
        return std::nullopt;
    const canvas::PaneGeometry geometry = m_canvas->paneGeometry(hit.pane);
    // Pane-local coordinates, matching the x and y that seriesPoint computes.
    const QPointF local = point - QPointF(geometry.rect.topLeft());
    const int base = int(std::floor(hit.logicalIndex));
    std::vector<HitCandidate> candidates;
    for (const auto& [id, code] : m_hoverLists[std::size_t(hit.pane)]) {
        const canvas::Series* series = m_canvas->model().series(id);
        if (!series)
            continue;
        HitCandidate candidate{code, {}};
        for (int index = base - 1; index <= base + 2; ++index) {
            if (const auto p = seriesPoint(*series, geometry, m_canvas->model(), index))
                candidate.points.push_back(p);
        }
        candidates.push_back(std::move(candidate));
    }
    return nearestLine(local, candidates, TieRule::LaterWins);
}

std::optional<QString> ChartController::forwardLineAt(QPointF point) const
{
    if (!m_canvas || m_scene.forwardLines.empty())
        return std::nullopt;
    const canvas::HitInfo hit = m_canvas->hitTest(point);
    if (hit.pane < 0)
        return std::nullopt;
    const canvas::PaneGeometry geometry = m_canvas->paneGeometry(hit.pane);
    const QPointF local = point - QPointF(geometry.rect.topLeft());
    // The pointer's time, interpolated between candles.
    const auto& times = geometry.timeScale->times();
    if (times.empty())
        return std::nullopt;
    // The pointer's index is clamped to the axis. For example, index 3.25 with times[3]=600 and
    // times[4]=660 gives 615. At the last index upper equals lower, so there is no step.
    const double index = std::clamp(hit.logicalIndex, 0.0, double(times.size() - 1));
    const auto lower = std::size_t(std::floor(index));
    const auto upper = std::min(times.size() - 1, lower + 1);
    const double pointerTime = double(times[lower]) + (index - double(lower)) * double(times[upper] - times[lower]);
    std::vector<HitCandidate> candidates;
    for (const SceneForwardLine& line : m_scene.forwardLines) {
        if (line.pane != hit.pane || !line.points)
            continue;
        const market::Series& points = *line.points;
        const auto at = std::lower_bound(points.begin(), points.end(), pointerTime,
                                         [](const market::SeriesPoint& p, double t) { return double(p.time) < t; });
        // Takes up to three points ending at the first point at or after the pointer's time, or at
        // the last point. For example, with points at 600, 660 and 720, a pointer at 630 uses 600
        // and 660.
        const auto last = at == points.end() ? points.end() - 1 : at;
        const auto first = last - std::min<std::ptrdiff_t>(2, last - points.begin());
        HitCandidate candidate{line.key, {}};
        for (auto it = first; it <= last; ++it) {
            const auto x = sceneX(m_scene, geometry, it->time);
            const double y = geometry.yOfValue(it->value);
            // Points the axis cannot place stay as empty entries rather than being dropped.
            candidate.points.push_back(x && std::isfinite(y) ? std::optional<QPointF>(QPointF(*x, y)) : std::nullopt);
        }
        candidates.push_back(std::move(candidate));
    }
    return nearestLine(local, candidates, TieRule::FirstWins);
}

// Does nothing while any mouse button is held. A line key is chosen in this order: the series the
// canvas hit, then the nearest hover line, then a forward line. When forward clicks are wired, the
// forward test runs first so the pointing cursor shows.
void ChartController::crosshairMoved(const canvas::CrosshairInfo& info)
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const canvas::HitInfo& hit = info.hit;
    const bool inPlot = hit.region == canvas::CanvasRegion::Pane;
    std::optional<QString> forwardHit;
    if (inPlot && m_callbacks.onForwardClick) {
        forwardHit = forwardLineAt(hit.point);
        if (forwardHit)
            m_canvas->setCursor(Qt::PointingHandCursor);
    }
    std::optional<QString> key;
    if (inPlot) {
        if (hit.series)
            key = codeOfSeries(*hit.series);
        if (!key)
            key = lineAt(hit.point);
        if (!key && !m_callbacks.onForwardClick)
            forwardHit = forwardLineAt(hit.point);
        if (!key)
            key = forwardHit;
    }
    m_hoverGrace.set(key);
    // The vertical resize cursor is shown on the price axis unless a forward line already set the
    // pointing cursor.
    if (!forwardHit && view::priceAxisAt(m_canvas->canvasLayout(), hit.point))
        m_canvas->setCursor(Qt::SizeVerCursor);
    if (m_exchangeStrip && m_exchangeZone) {
        const auto text = inPlot ? view::exchangeCursorText(hit.time, hit.point.x(), int(plotWidth()), *m_exchangeZone)
                                 : std::nullopt;
        m_exchangeStrip->setCursorLabel(text, hit.point.x());
    }
    if (!m_callbacks.onHover)
        return;
    // onHover receives nullopt outside the plot, without a time, or for a pane the composition
    // does not have.
    if (!inPlot || !hit.time || hit.pane < 0 || !m_composition || hit.pane >= m_composition->panes.size()) {
        m_callbacks.onHover(std::nullopt);
        return;
    }
    m_callbacks.onHover(HoverPoint{*hit.time, m_composition->panes[hit.pane].id, hit.point.x(), hit.point.y()});
}

void ChartController::crosshairLeft()
{
    if (m_exchangeStrip)
        m_exchangeStrip->setCursorLabel(std::nullopt, 0);
    m_hoverGrace.set(std::nullopt);
    if (m_callbacks.onHover)
        m_callbacks.onHover(std::nullopt);
}

// Any press, any move with a button held, any release and any wheel event mark a user gesture.
// Returning true consumes the event, so the canvas never sees a price-axis drag.
bool ChartController::pointerEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_userMoves.gesture();
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_userMoves.setButtonHeld(true);
        const double margin = m_canvas->model().pane(0).priceScale.topMargin();
        // A drag on the price axis sets the room above the candles; the canvas does not see it.
        return m_priceDrag.press(m_canvas->canvasLayout(), mouse->position(), margin);
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() != Qt::NoButton)
            m_userMoves.gesture();
        if (const auto margin = m_priceDrag.move(mouse->position())) {
            view::applyMargin(*m_canvas, *margin);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        m_userMoves.gesture();
        m_userMoves.setButtonHeld(false);
        // Only a release that ends a price drag goes on. The resulting view is adopted as the
        // user's, along with whether now is on screen.
        if (!m_priceDrag.release())
            return false;
        if (const auto current = view::currentViewOf(*m_canvas, nowIndex()))
            adoptUserView(*current, view::nowOnScreen(m_canvas->model().timeScale().visibleLogicalRange(), nowIndex()));
        m_fitter.onPointerReleased();
        return true;
    }
    case QEvent::Wheel: m_userMoves.gesture(); return false;
    default: return false;
    }
}

void ChartController::doubleClicked(const canvas::HitInfo& hit)
{
    // The time axis is tested before the price axis.
    const canvas::CanvasLayout& layout = m_canvas->canvasLayout();
    if (view::onTimeAxis(layout, hit.point))
        resetTimeAxis();
    else if (view::priceAxisAt(layout, hit.point))
        resetPriceAxis();
}

// A forward line's key becomes its indicator code. A key that does not parse is passed on whole.
void ChartController::clicked(const canvas::HitInfo& hit)
{
    if (!m_callbacks.onForwardClick || hit.region != canvas::CanvasRegion::Pane)
        return;
    if (const auto key = forwardLineAt(hit.point))
        m_callbacks.onForwardClick(indicators::parseLineKey(key).code.value_or(*key));
}

} // namespace talvo::drawing
