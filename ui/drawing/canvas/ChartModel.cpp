/*
 * Holds the chart state: the owned panes (never fewer than one), the owned series, and a time
 * scale whose times are the sorted union of every series' times. Series report edits through the
 * SeriesObserver callbacks. These choose between a full redraw, a light per-pane redraw and a tail
 * redraw, and mark the union dirty when times may have vanished. The union is rebuilt lazily on
 * the next timeScale() or visibleValueRange access. Every request merges into m_pending and calls
 * the redraw hook, and the painter collects it with takeInvalidation.
 */
#include "ui/drawing/canvas/ChartModel.h"

#include <algorithm>
#include <cmath>

namespace talvo::canvas {

ChartModel::ChartModel()
{
    // Starting with one pane keeps paneCount() at least 1, so validPane always has a target.
    m_panes.push_back(std::make_unique<Pane>());
}

ChartModel::~ChartModel() = default;

int ChartModel::addPane(double heightWeight)
{
    auto pane = std::make_unique<Pane>();
    // A NaN or infinite weight becomes 1, and a negative weight becomes 0.
    pane->heightWeight = std::isfinite(heightWeight) ? std::max(0.0, heightWeight) : 1.0;
    m_panes.push_back(std::move(pane));
    invalidate(RedrawLevel::Full);
    return paneCount() - 1;
}

void ChartModel::removePane(int pane)
{
    // The last remaining pane cannot be removed; out-of-range indexes are ignored.
    if (pane < 0 || pane >= paneCount() || paneCount() == 1)
        return;
    // The id list is copied because removeSeries erases from this same list while the loop runs.
    for (const SeriesId id : std::vector<SeriesId>(m_panes[std::size_t(pane)]->series))
        removeSeries(id);
    m_panes.erase(m_panes.begin() + pane);
    // Panes below the removed one move up by one, so their series' pane indexes are lowered to
    // match. Primitives live inside the panes and move with them.
    for (const auto& series : m_series) {
        if (series->pane() > pane)
            series->setPane(series->pane() - 1);
    }
    invalidate(RedrawLevel::Full);
}

void ChartModel::setPaneHeightWeight(int pane, double weight)
{
    if (pane < 0 || pane >= paneCount() || !std::isfinite(weight))
        return;
    m_panes[std::size_t(pane)]->heightWeight = std::max(0.0, weight);
    invalidate(RedrawLevel::Full);
}

// The pane is marked dirty before the caller changes anything, because the returned scale is
// mutable. An unknown pane means the last one.
PriceScale& ChartModel::priceScale(int pane)
{
    const int valid = validPane(pane);
    invalidate(RedrawLevel::Light, valid);
    return m_panes[std::size_t(valid)]->priceScale;
}

void ChartModel::setPaneHeight(int pane, double heightPx)
{
    // Only stores the layout height and requests no redraw; out-of-range panes are ignored.
    if (pane >= 0 && pane < paneCount())
        m_panes[std::size_t(pane)]->priceScale.setHeight(heightPx);
}

std::vector<double> ChartModel::heightWeights() const
{
    std::vector<double> weights;
    for (const auto& pane : m_panes)
        weights.push_back(pane->heightWeight);
    return weights;
}

int ChartModel::validPane(int pane) const
{
    // For example, with 3 panes both −1 and 7 map to pane 2.
    return pane >= 0 && pane < paneCount() ? pane : paneCount() - 1;
}

template <class Kind> Kind& ChartModel::addSeries(int pane)
{
    const int target = validPane(pane);
    // Ids come from a counter starting at 1 that only increases, so removed ids are not handed out
    // again. Appending the id to the pane's list makes the new series paint last, on top.
    auto series = std::make_unique<Kind>(m_nextSeriesId++, target, *this);
    Kind& added = *series;
    m_series.push_back(std::move(series));
    m_panes[std::size_t(target)]->series.push_back(added.id());
    invalidate(RedrawLevel::Light, target);
    return added;
}

CandleSeries& ChartModel::addCandleSeries(int pane)
{
    return addSeries<CandleSeries>(pane);
}

HistogramSeries& ChartModel::addHistogramSeries(int pane)
{
    return addSeries<HistogramSeries>(pane);
}

LineSeries& ChartModel::addLineSeries(int pane)
{
    return addSeries<LineSeries>(pane);
}

void ChartModel::removeSeries(SeriesId id)
{
    const auto it = std::find_if(m_series.begin(), m_series.end(), [id](const auto& s) { return s->id() == id; });
    if (it == m_series.end())
        return;
    Pane& pane = *m_panes[std::size_t((*it)->pane())];
    std::erase(pane.series, id);
    // Primitives anchored after this series are dropped with it.
    std::erase_if(pane.primitives, [id](const AttachedPrimitive& p) { return p.afterSeries == id; });
    m_series.erase(it);
    // Times held only by this series may now be gone, so the union is rebuilt on next use.
    m_timesDirty = true;
    invalidate(RedrawLevel::Full);
}

Series* ChartModel::series(SeriesId id) const
{
    for (const auto& series : m_series) {
        if (series->id() == id)
            return series.get();
    }
    return nullptr;
}

std::vector<const Series*> ChartModel::seriesOfPane(int pane) const
{
    std::vector<const Series*> result;
    if (pane < 0 || pane >= paneCount())
        return result;
    for (const SeriesId id : m_panes[std::size_t(pane)]->series)
        result.push_back(series(id));
    return result;
}

void ChartModel::attachPrimitive(int pane, std::shared_ptr<CanvasPrimitive> primitive, PrimitiveLayer layer,
                                 std::optional<SeriesId> afterSeries)
{
    if (!primitive || pane < 0 || pane >= paneCount())
        return;
    m_panes[std::size_t(pane)]->primitives.push_back({std::move(primitive), layer, afterSeries});
    invalidate(RedrawLevel::Light, pane);
}

void ChartModel::detachPrimitive(const CanvasPrimitive* primitive)
{
    // A primitive attached to several panes is removed from each of them. Only the panes that lost
    // one are marked dirty.
    for (int i = 0; i < paneCount(); ++i) {
        auto& list = m_panes[std::size_t(i)]->primitives;
        if (std::erase_if(list, [primitive](const AttachedPrimitive& p) { return p.primitive.get() == primitive; }))
            invalidate(RedrawLevel::Light, i);
    }
}

std::optional<ValueRange> ChartModel::visibleValueRange(const Series& series) const
{
    // The visible indexes must refer to the current union, so it is synced first.
    syncTimes();
    const IndexSpan visible = m_timeScale.visibleIndexes();
    if (visible.isEmpty() || !series.options().visible)
        return std::nullopt;
    const TimeSec from = m_timeScale.times()[std::size_t(visible.first)];
    const TimeSec to = m_timeScale.times()[std::size_t(visible.last)];
    std::optional<ValueRange> range;
    // Records run from the first at or after the first visible time up to, but not including, the
    // first after the last visible time. For visible times 100..160 that means lowerBound(100) up
    // to lowerBound(161).
    const int end = series.lowerBound(to + 1);
    for (int record = series.lowerBound(from); record < end; ++record) {
        const ValueRange extent = series.extentAt(record);
        // Records with a non-finite extent are skipped; if every record is skipped the result is
        // nullopt.
        if (!std::isfinite(extent.min) || !std::isfinite(extent.max))
            continue;
        if (!range)
            range = extent;
        range->include(extent.min);
        range->include(extent.max);
    }
    return range;
}

std::optional<ValueRange> ChartModel::visibleValueRange(int pane) const
{
    std::optional<ValueRange> range;
    for (const Series* series : seriesOfPane(pane)) {
        // Overlay series and series that opt out of autoscale do not shape the pane's range.
        if (series->options().overlay || !series->options().affectsAutoscale)
            continue;
        const auto own = visibleValueRange(*series);
        if (!own)
            continue;
        if (!range)
            range = own;
        range->include(own->min);
        range->include(own->max);
    }
    return range;
}

void ChartModel::autoscalePane(int pane)
{
    if (pane < 0 || pane >= paneCount())
        return;
    PriceScale& scale = m_panes[std::size_t(pane)]->priceScale;
    // The pane scale changes only when it is in autoscale. Overlay scales always take their own
    // visible range and the pane's height.
    if (scale.autoScale())
        scale.applyAutoRange(visibleValueRange(pane));
    for (const SeriesId id : m_panes[std::size_t(pane)]->series) {
        // removeSeries erases ids from the pane lists, so every id listed here resolves to a
        // series.
        Series* s = series(id);
        if (!s->options().overlay)
            continue;
        s->overlayScale().setHeight(scale.height());
        s->overlayScale().applyAutoRange(visibleValueRange(*s));
    }
}

const PriceScale& ChartModel::scaleOf(const Series& series) const
{
    return series.options().overlay ? series.overlayScale() : pane(series.pane()).priceScale;
}

void ChartModel::invalidate(RedrawLevel level, int pane)
{
    // A negative pane at the light level marks every pane. The hook is called on every request,
    // even one that adds nothing new.
    m_pending.merge(level, pane);
    if (level == RedrawLevel::Full)
        ++m_fullInvalidations;
    if (m_redrawHook)
        m_redrawHook();
}

Invalidation ChartModel::takeInvalidation()
{
    // The pending request is handed over and replaced by an empty one, so later requests start
    // fresh.
    Invalidation taken = m_pending;
    m_pending.clear();
    return taken;
}

void ChartModel::seriesReset(const Series&)
{
    // A reset may drop times as well as add them; the union is rebuilt once, when next needed,
    // so that setting many series in a row costs one rebuild.
    m_timesDirty = true;
    ++m_seriesResets;
    invalidate(RedrawLevel::Full);
}

void ChartModel::seriesTimesAdded(const Series& series, std::vector<TimeSec> sortedTimes)
{
    // While the union is stale, merging into it is skipped; the coming rebuild will include these
    // times.
    if (m_timesDirty) {
        invalidate(RedrawLevel::Full);
        return;
    }
    // Times the axis already held (a bar appended where the future's placeholder stood) only
    // redraw from the first of them.
    if (m_timeScale.mergeTimes(sortedTimes) > 0)
        invalidate(RedrawLevel::Full);
    else if (!sortedTimes.empty())
        seriesTailChanged(series, sortedTimes.front());
    else
        invalidate(RedrawLevel::Light, series.pane());
}

void ChartModel::seriesTimesReplaced(const Series& series, std::vector<TimeSec> added,
                                     const std::vector<TimeSec>& dropped)
{
    // A dropped time stays on the axis while another series holds it (the future's placeholder
    // points give way to bars that way); otherwise the axis is rebuilt as after a reset.
    const auto heldElsewhere = [&](TimeSec time) {
        return std::any_of(m_series.begin(), m_series.end(), [&](const std::unique_ptr<Series>& other) {
            if (other.get() == &series)
                return false;
            const int index = other->lowerBound(time);
            return index < other->size() && other->timeAt(index) == time;
        });
    };
    // An empty dropped list passes all_of, so pure additions never force a reset.
    if (!std::all_of(dropped.begin(), dropped.end(), heldElsewhere)) {
        seriesReset(series);
        return;
    }
    // The replaced records start before the first added or dropped time; the whole pane is redrawn.
    if (m_timesDirty || m_timeScale.mergeTimes(added) > 0)
        invalidate(RedrawLevel::Full);
    else
        invalidate(RedrawLevel::Light, series.pane());
}

void ChartModel::seriesChanged(const Series& series)
{
    invalidate(RedrawLevel::Light, series.pane());
}

void ChartModel::seriesTailChanged(const Series& series, TimeSec from)
{
    // Tail indexes are time-scale indexes, which have no meaning while the union is stale.
    if (m_timesDirty) {
        invalidate(RedrawLevel::Full);
        return;
    }
    // mergeTail bypasses invalidate, so the hook is called here directly and the full-invalidation
    // count is unchanged.
    m_pending.mergeTail(series.pane(), m_timeScale.lowerBound(from));
    if (m_redrawHook)
        m_redrawHook();
}

void ChartModel::syncTimes() const
{
    if (m_timesDirty)
        rebuildTimes();
}

void ChartModel::rebuildTimes() const
{
    // The flag is cleared first. A series is skipped when timesWithin reports its times already
    // lie in the union built so far.
    m_timesDirty = false;
    std::vector<TimeSec> merged;
    for (const auto& series : m_series) {
        if (series->timesWithin(merged))
            continue;
        const std::vector<TimeSec> times = series->times();
        if (merged.empty()) {
            merged = times;
            continue;
        }
        std::vector<TimeSec> next;
        next.reserve(merged.size() + times.size());
        // set_union over sorted inputs keeps one copy of each shared time, e.g. {1,3} with {2,3}
        // gives {1,2,3}.
        std::set_union(merged.begin(), merged.end(), times.begin(), times.end(), std::back_inserter(next));
        merged = std::move(next);
    }
    m_timeScale.setTimes(std::move(merged));
}

} // namespace talvo::canvas
