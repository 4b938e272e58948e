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

void ChartController::fitNow()
{
    if (!canvas_ || !composition_)
        return;
    const double total = view::paneHeightFor(canvas_->height(), canvas_->canvasStyle().timeAxisHeightPx,
                                             int(composition_->panes.size()));
    const view::PaneFit fit = view::fitPanes(total, composition_->panes, paneAsk_);
    paneLayout_ = fit.layout;
    relieved_ = fit.relieved;
    view::applyPaneLayout(canvas_->model(), paneLayout_);
    std::set<int> stripped;
    for (std::size_t i = 0; i < paneLayout_.subPanes.size(); ++i)
        if (paneLayout_.subPanes[i].state != PaneState::Open)
            stripped.insert(int(i) + 1);
    if (stripped != stripped_) {
        stripped_ = std::move(stripped);
        recomputeVisibility();
    }
}

void ChartController::reportLayout()
{
    if (!canvas_)
        return;
    boxes_ = view::paneBoxes(canvas_->canvasLayout(), paneLayout_);
    if (callbacks_.onLayout)
        callbacks_.onLayout(boxes_, relieved_);
}

std::optional<int> ChartController::nowIndex() const
{
    if (!canvas_ || !scene_.nowSec)
        return std::nullopt;
    return view::nowIndexOf(canvas_->model().timeScale(), *scene_.nowSec);
}

double ChartController::plotWidth() const
{
    if (!canvas_)
        return 0;
    return view::plotWidthFor(canvas_->canvasLayout().plotWidth, canvas_->width());
}

void ChartController::applyView()
{
    // Without candles there is nothing to place; the view waits for the data.
    if (!canvas_ || !candles_ || candles_->size() == 0)
        return;
    const auto view = adoption_.resolve(viewInputs_.futureBand, plotWidth());
    if (!view)
        return;
    auto own = userMoves_.ownChange();
    view::applyView(*canvas_, *view, nowIndex());
}

void ChartController::adoptUserView(const view::ChartView& view, bool nowOnScreen)
{
    adoption_.keep(view);
    if (callbacks_.onView)
        callbacks_.onView(view, nowOnScreen);
}

void ChartController::zoomToNow()
{
    if (!canvas_ || !candles_ || candles_->size() == 0)
        return;
    const auto next = view::zoomToNowView(view::currentViewOf(*canvas_, nowIndex()), viewInputs_.futureBand,
                                          futureSeries_->size(), viewInputs_.viewDefault, plotWidth());
    if (!next)
        return;
    {
        auto own = userMoves_.ownChange();
        view::applyView(*canvas_, *next, nowIndex());
    }
    adoptUserView(*next, true);
}

void ChartController::resetTimeAxis()
{
    if (!canvas_ || !candles_ || candles_->size() == 0)
        return;
    const auto current = view::currentViewOf(*canvas_, nowIndex());
    const view::ChartView next =
        view::timeAxisResetView(current ? current->margin : viewInputs_.viewDefault.margin, viewInputs_.viewDefault);
    {
        auto own = userMoves_.ownChange();
        view::applyView(*canvas_, next, nowIndex());
    }
    adoptUserView(next, true);
}

void ChartController::resetPriceAxis()
{
    if (!canvas_ || !candles_ || candles_->size() == 0)
        return;
    const auto current = view::currentViewOf(*canvas_, nowIndex());
    if (!current)
        return;
    const view::ChartView next = view::priceAxisResetView(*current, viewInputs_.viewDefault);
    {
        auto own = userMoves_.ownChange();
        view::applyMargin(*canvas_, next.margin);
    }
    adoptUserView(next, view::nowOnScreen(canvas_->model().timeScale().visibleLogicalRange(), nowIndex()));
}

void ChartController::visibleRangeChanged(canvas::LogicalRange range)
{
    if (!canvas_ || !candles_ || candles_->size() == 0)
        return;
    const auto& times = canvas_->model().timeScale().times();
    if (times.empty())
        return;
    auto timeAt = [&](double index) {
        const auto clamped = std::size_t(std::clamp<long>(std::lround(index), 0L, long(times.size() - 1)));
        return times[clamped];
    };
    const VisibleTimes visible{timeAt(range.from), timeAt(range.to)};
    if (callbacks_.onVisibleTimes)
        callbacks_.onVisibleTimes(visible);
    // Asked once per store: the loader answers with a new store.
    if (view::needsHistory(range)) {
        if (!needHistoryReported_ && callbacks_.onNeedHistory) {
            needHistoryReported_ = true;
            callbacks_.onNeedHistory();
        }
    }
    if (!userMoves_.isUserMove())
        return;
    if (const auto current = view::currentViewOf(*canvas_, nowIndex()))
        adoptUserView(*current, view::nowOnScreen(range, nowIndex()));
    if (callbacks_.onUserMove)
        callbacks_.onUserMove(visible);
}

void ChartController::updateExchangeRow()
{
    if (!exchangeStrip_)
        return;
    exchangeStrip_->setVisible(exchangeZone_.has_value());
    if (!exchangeZone_ || !canvas_)
        return;
    exchangeStrip_->setZoneTitle(i18n::text(QStringLiteral("chart.exchangeTimeTitle"), {{"tz", *exchangeZone_}}));
    exchangeStrip_->setRow(view::exchangeRow(canvas_->timeTicks(), int(plotWidth()), *exchangeZone_, timers_.nowMs()));
}

} // namespace talvo::drawing
