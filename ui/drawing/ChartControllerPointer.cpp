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

std::optional<QString> ChartController::lineAt(QPointF point) const
{
    if (!canvas_)
        return std::nullopt;
    const canvas::HitInfo hit = canvas_->hitTest(point);
    if (hit.pane < 0 || std::size_t(hit.pane) >= hoverLists_.size())
        return std::nullopt;
    const canvas::PaneGeometry geometry = canvas_->paneGeometry(hit.pane);
    const QPointF local = point - QPointF(geometry.rect.topLeft());
    const int base = int(std::floor(hit.logicalIndex));
    std::vector<HitCandidate> candidates;
    for (const auto& [id, code] : hoverLists_[std::size_t(hit.pane)]) {
        const canvas::Series* series = canvas_->model().series(id);
        if (!series)
            continue;
        HitCandidate candidate{code, {}};
        for (int index = base - 1; index <= base + 2; ++index) {
            if (const auto p = seriesPoint(*series, geometry, canvas_->model(), index))
                candidate.points.push_back(p);
        }
        candidates.push_back(std::move(candidate));
    }
    return nearestLine(local, candidates, TieRule::LaterWins);
}

std::optional<QString> ChartController::forwardLineAt(QPointF point) const
{
    if (!canvas_ || scene_.forwardLines.empty())
        return std::nullopt;
    const canvas::HitInfo hit = canvas_->hitTest(point);
    if (hit.pane < 0)
        return std::nullopt;
    const canvas::PaneGeometry geometry = canvas_->paneGeometry(hit.pane);
    const QPointF local = point - QPointF(geometry.rect.topLeft());
    // The pointer's time, interpolated between candles.
    const auto& times = geometry.timeScale->times();
    if (times.empty())
        return std::nullopt;
    const double index = std::clamp(hit.logicalIndex, 0.0, double(times.size() - 1));
    const auto lower = std::size_t(std::floor(index));
    const auto upper = std::min(times.size() - 1, lower + 1);
    const double pointerTime = double(times[lower]) + (index - double(lower)) * double(times[upper] - times[lower]);
    std::vector<HitCandidate> candidates;
    for (const SceneForwardLine& line : scene_.forwardLines) {
        if (line.pane != hit.pane || !line.points)
            continue;
        const market::Series& points = *line.points;
        const auto at = std::lower_bound(points.begin(), points.end(), pointerTime,
                                         [](const market::SeriesPoint& p, double t) { return double(p.time) < t; });
        const auto last = at == points.end() ? points.end() - 1 : at;
        const auto first = last - std::min<std::ptrdiff_t>(2, last - points.begin());
        HitCandidate candidate{line.key, {}};
        for (auto it = first; it <= last; ++it) {
            const auto x = sceneX(scene_, geometry, it->time);
            const double y = geometry.yOfValue(it->value);
            candidate.points.push_back(x && std::isfinite(y) ? std::optional<QPointF>(QPointF(*x, y)) : std::nullopt);
        }
        candidates.push_back(std::move(candidate));
    }
    return nearestLine(local, candidates, TieRule::FirstWins);
}

void ChartController::crosshairMoved(const canvas::CrosshairInfo& info)
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const canvas::HitInfo& hit = info.hit;
    const bool inPlot = hit.region == canvas::CanvasRegion::Pane;
    std::optional<QString> forwardHit;
    if (inPlot && callbacks_.onForwardClick) {
        forwardHit = forwardLineAt(hit.point);
        if (forwardHit)
            canvas_->setCursor(Qt::PointingHandCursor);
    }
    std::optional<QString> key;
    if (inPlot) {
        if (hit.series)
            key = codeOfSeries(*hit.series);
        if (!key)
            key = lineAt(hit.point);
        if (!key && !callbacks_.onForwardClick)
            forwardHit = forwardLineAt(hit.point);
        if (!key)
            key = forwardHit;
    }
    hoverGrace_.set(key);
    if (!forwardHit && view::priceAxisAt(canvas_->canvasLayout(), hit.point))
        canvas_->setCursor(Qt::SizeVerCursor);
    if (exchangeStrip_ && exchangeZone_) {
        const auto text =
            inPlot ? view::exchangeCursorText(hit.time, hit.point.x(), int(plotWidth()), *exchangeZone_) : std::nullopt;
        exchangeStrip_->setCursorLabel(text, hit.point.x());
    }
    if (!callbacks_.onHover)
        return;
    if (!inPlot || !hit.time || hit.pane < 0 || !composition_ || hit.pane >= composition_->panes.size()) {
        callbacks_.onHover(std::nullopt);
        return;
    }
    callbacks_.onHover(HoverPoint{*hit.time, composition_->panes[hit.pane].id, hit.point.x(), hit.point.y()});
}

void ChartController::crosshairLeft()
{
    if (exchangeStrip_)
        exchangeStrip_->setCursorLabel(std::nullopt, 0);
    hoverGrace_.set(std::nullopt);
    if (callbacks_.onHover)
        callbacks_.onHover(std::nullopt);
}

bool ChartController::pointerEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        userMoves_.gesture();
        if (mouse->button() != Qt::LeftButton)
            return false;
        userMoves_.setButtonHeld(true);
        const double margin = canvas_->model().pane(0).priceScale.topMargin();
        // A drag on the price axis sets the room above the candles; the canvas does not see it.
        return priceDrag_.press(canvas_->canvasLayout(), mouse->position(), margin);
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() != Qt::NoButton)
            userMoves_.gesture();
        if (const auto margin = priceDrag_.move(mouse->position())) {
            view::applyMargin(*canvas_, *margin);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        userMoves_.gesture();
        userMoves_.setButtonHeld(false);
        if (!priceDrag_.release())
            return false;
        if (const auto current = view::currentViewOf(*canvas_, nowIndex()))
            adoptUserView(*current, view::nowOnScreen(canvas_->model().timeScale().visibleLogicalRange(), nowIndex()));
        fitter_.onPointerReleased();
        return true;
    }
    case QEvent::Wheel: userMoves_.gesture(); return false;
    default: return false;
    }
}

void ChartController::doubleClicked(const canvas::HitInfo& hit)
{
    const canvas::CanvasLayout& layout = canvas_->canvasLayout();
    if (view::onTimeAxis(layout, hit.point))
        resetTimeAxis();
    else if (view::priceAxisAt(layout, hit.point))
        resetPriceAxis();
}

void ChartController::clicked(const canvas::HitInfo& hit)
{
    if (!callbacks_.onForwardClick || hit.region != canvas::CanvasRegion::Pane)
        return;
    if (const auto key = forwardLineAt(hit.point))
        callbacks_.onForwardClick(indicators::parseLineKey(key).code.value_or(*key));
}

} // namespace talvo::drawing
