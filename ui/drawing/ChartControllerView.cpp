// The view side of ChartController: pane fitting and the layout report, the adopted view and the
// user's changes of it, zoom to now, the axes' resets, the visible-range reports and the
// exchange-time row.

#include "ui/drawing/ChartController.h"
#include "ui/drawing/view/ExchangeTimeRow.h"
#include "ui/drawing/view/PaneFitting.h"
#include "ui/drawing/view/ViewMechanics.h"
#include "ui/i18n/Localisation.h"

#include <QLayout>

namespace talvo::drawing {

// Gives the canvas height, less the time axis, to the panes, fits them against the user's asks,
// and writes the resulting layout into the canvas model before the visibility check.
void ChartController::fitNow()
{
    if (!m_canvas || !m_composition)
        return;
    const double total = view::paneHeightFor(m_canvas->height(), m_canvas->canvasStyle().timeAxisHeightPx,
                                             int(m_composition->panes.size()));
    const view::PaneFit fit = view::fitPanes(total, m_composition->panes, m_paneAsk);
    m_paneLayout = fit.layout;
    m_relieved = fit.relieved;
    view::applyPaneLayout(m_canvas->model(), m_paneLayout);
    std::set<int> stripped;
    // Sub-pane i is recorded as i + 1. With three sub-panes where only the second is not Open, the
    // set is {2}.
    for (std::size_t i = 0; i < m_paneLayout.subPanes.size(); ++i)
        if (m_paneLayout.subPanes[i].state != PaneState::Open)
            stripped.insert(int(i) + 1);
    // Visibility is recomputed only when the set of non-open sub-panes differs from the last one.
    if (stripped != m_stripped) {
        m_stripped = std::move(stripped);
        recomputeVisibility();
    }
}

void ChartController::reportLayout()
{
    if (!m_canvas)
        return;
    // The boxes pair the canvas's current layout with the pane layout from the last fitNow.
    m_boxes = view::paneBoxes(m_canvas->canvasLayout(), m_paneLayout);
    if (m_callbacks.onLayout)
        m_callbacks.onLayout(m_boxes, m_relieved);
}

std::optional<int> ChartController::nowIndex() const
{
    // There is no index without a canvas or without a now time in the scene. Otherwise the now
    // time is looked up on the canvas time scale.
    if (!m_canvas || !m_scene.nowSec)
        return std::nullopt;
    return view::nowIndexOf(m_canvas->model().timeScale(), *m_scene.nowSec);
}

double ChartController::plotWidth() const
{
    // Zero without a canvas. Otherwise it is derived from the layout's plot width and the widget
    // width.
    if (!m_canvas)
        return 0;
    return view::plotWidthFor(m_canvas->canvasLayout().plotWidth, m_canvas->width());
}

void ChartController::applyView()
{
    // Without candles there is nothing to place; the view waits for the data.
    if (!m_canvas || !m_candles || m_candles->size() == 0)
        return;
    // The adoption picks the view from the future band and the current plot width. No result means
    // nothing is applied.
    const auto view = m_adoption.resolve(m_viewInputs.futureBand, plotWidth());
    if (!view)
        return;
    // The guard is held while the view is applied, so the change counts as the controller's own.
    // visibleRangeChanged adopts and reports only user moves.
    auto own = m_userMoves.ownChange();
    view::applyView(*m_canvas, *view, nowIndex());
}

void ChartController::adoptUserView(const view::ChartView& view, bool nowOnScreen)
{
    // The view is stored in the adoption before the page hears of it.
    m_adoption.keep(view);
    if (m_callbacks.onView)
        m_callbacks.onView(view, nowOnScreen);
}

void ChartController::zoomToNow()
{
    if (!m_canvas || !m_candles || m_candles->size() == 0)
        return;
    // The next span is built from the current view (absent when it cannot be read), the future
    // band, the count of future points and the default view. No result leaves the chart as it is.
    const auto next = view::zoomToNowView(view::currentViewOf(*m_canvas, nowIndex()), m_viewInputs.futureBand,
                                          m_futureSeries->size(), m_viewInputs.viewDefault, plotWidth());
    if (!next)
        return;
    {
        auto own = m_userMoves.ownChange();
        view::applyView(*m_canvas, *next, nowIndex());
    }
    adoptUserView(*next, true);
    reportUserMove(); // the user asked for this span: the loaders follow it
}

void ChartController::resetTimeAxis()
{
    if (!m_canvas || !m_candles || m_candles->size() == 0)
        return;
    const auto current = view::currentViewOf(*m_canvas, nowIndex());
    // The current price margin is kept when the view can be read, and the default margin is used
    // otherwise. The time span comes from the default view.
    const view::ChartView next =
        view::timeAxisResetView(current ? current->margin : m_viewInputs.viewDefault.margin, m_viewInputs.viewDefault);
    {
        auto own = m_userMoves.ownChange();
        view::applyView(*m_canvas, next, nowIndex());
    }
    adoptUserView(next, true);
    reportUserMove(); // the user asked for this span: the loaders follow it
}

void ChartController::resetPriceAxis()
{
    if (!m_canvas || !m_candles || m_candles->size() == 0)
        return;
    const auto current = view::currentViewOf(*m_canvas, nowIndex());
    // The price reset builds on the current view; without one nothing changes.
    if (!current)
        return;
    const view::ChartView next = view::priceAxisResetView(*current, m_viewInputs.viewDefault);
    {
        auto own = m_userMoves.ownChange();
        // Only the margin is applied, so the time span stays where it is. No user move is
        // reported, because the loaders' span is untouched.
        view::applyMargin(*m_canvas, next.margin);
    }
    adoptUserView(next, view::nowOnScreen(m_canvas->model().timeScale().visibleLogicalRange(), nowIndex()));
}

std::optional<VisibleTimes> ChartController::visibleTimesOf(canvas::LogicalRange range) const
{
    if (!m_canvas || !m_candles || m_candles->size() == 0)
        return std::nullopt;
    const auto& times = m_canvas->model().timeScale().times();
    if (times.empty())
        return std::nullopt;
    auto timeAt = [&](double index) {
        // Fractional indexes round to the nearest bar and are clamped to the times held. With 10
        // times, a range from -3.4 to 12.6 gives times[0] and times[9].
        const auto clamped = std::size_t(std::clamp<long>(std::lround(index), 0L, long(times.size() - 1)));
        return times[clamped];
    };
    return VisibleTimes{timeAt(range.from), timeAt(range.to)};
}

void ChartController::reportUserMove()
{
    if (!m_canvas || !m_callbacks.onUserMove)
        return;
    // Nothing is reported when there are no candles or no times on the scale.
    if (const auto visible = visibleTimesOf(m_canvas->model().timeScale().visibleLogicalRange()))
        m_callbacks.onUserMove(*visible);
}

void ChartController::visibleRangeChanged(canvas::LogicalRange range)
{
    const std::optional<VisibleTimes> visible = visibleTimesOf(range);
    if (!visible)
        return;
    if (m_callbacks.onVisibleTimes)
        m_callbacks.onVisibleTimes(*visible);
    // Asked once per store: the loader answers with a new store.
    if (view::needsHistory(range)) {
        if (!m_needHistoryReported && m_callbacks.onNeedHistory) {
            // The flag is set before the call, so a range change raised inside the callback does
            // not ask a second time.
            m_needHistoryReported = true;
            m_callbacks.onNeedHistory();
        }
    }
    // A change the controller made itself stops here. Only user moves are adopted and reported as
    // moves.
    if (!m_userMoves.isUserMove())
        return;
    // The current view is adopted only when it can be read, but the move is reported either way.
    if (const auto current = view::currentViewOf(*m_canvas, nowIndex()))
        adoptUserView(*current, view::nowOnScreen(range, nowIndex()));
    if (m_callbacks.onUserMove)
        m_callbacks.onUserMove(*visible);
}

void ChartController::updateExchangeRow()
{
    if (!m_exchangeStrip)
        return;
    // The strip is shown only while an exchange zone is set, and it is hidden even without a
    // canvas. The title and row are filled only when both the zone and the canvas are present.
    m_exchangeStrip->setVisible(m_exchangeZone.has_value());
    if (!m_exchangeZone || !m_canvas)
        return;
    m_exchangeStrip->setZoneTitle(i18n::text(QStringLiteral("chart.exchangeTimeTitle"), {{"tz", *m_exchangeZone}}));
    // The row uses the canvas's time ticks, the plot width cut to whole pixels, the zone and the
    // current time from the timers.
    m_exchangeStrip->setRow(
        view::exchangeRow(m_canvas->timeTicks(), int(plotWidth()), *m_exchangeZone, m_timers.nowMs()));
}

} // namespace talvo::drawing
