// The data side of ChartController: series data, the forming candle, visibility, guides, markers,
// forward lines and emphasis.

#include "ui/drawing/ChartController.h"
#include "ui/drawing/SeriesSplice.h"
#include "ui/indicators/ForwardLeads.h"
#include "ui/market/TimeFrame.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace talvo::drawing {

namespace {

// Opacity given to the up or down theme colour of each volume bar.
constexpr double kVolumeAlpha = 0.28;
// A synthetic candle shows only its wick: a transparent colour that is not 0 (0 means the default).
constexpr QRgb kTransparent = 0x00010101;

// The three trailing zeros leave the body, border and wick colours at the default. A synthetic bar
// replaces all three, so only its wick is drawn, in the muted colour.
canvas::CandleRecord candleRecord(const market::Bar& bar, const ChartTheme& theme)
{
    canvas::CandleRecord record{bar.time, bar.open, bar.high, bar.low, bar.close, 0, 0, 0};
    if (bar.synthetic) {
        record.bodyColour = kTransparent;
        record.borderColour = kTransparent;
        record.wickColour = theme.muted.rgba();
    }
    return record;
}

// The colour follows `up`: theme.up when true, theme.down otherwise, each at kVolumeAlpha.
canvas::HistogramRecord volumeRecord(qint64 time, double value, bool up, const ChartTheme& theme)
{
    return {time, value, withAlpha(up ? theme.up : theme.down, kVolumeAlpha).rgba()};
}

} // namespace

// Reloads everything from the store: candles, volume, the future slots and every indicator's data,
// with the scene's time list rebuilt from scratch. It then lays the forming bar over the result
// and recomputes visibility, which in turn redoes bands, guides, markers and forward lines. Last
// come the zoom button and the view. It does nothing before the chart is built, and it reads
// m_theme without a check.
void ChartController::applyData()
{
    if (!m_canvas)
        return;
    const ChartTheme& theme = *m_theme;
    std::vector<canvas::CandleRecord> candles;
    std::vector<canvas::HistogramRecord> volume;
    // The scene's times are bar times in store order followed by the future times; syntheticTimes
    // holds the synthetic bars only.
    m_scene.times.clear();
    m_scene.syntheticTimes.clear();
    m_scene.nowSec.reset();
    if (m_store) {
        candles.reserve(m_store->bars.size());
        for (const market::Bar& bar : m_store->bars) {
            candles.push_back(candleRecord(bar, theme));
            m_scene.times.push_back(bar.time);
            if (bar.synthetic)
                m_scene.syntheticTimes.push_back(bar.time);
        }
        volume.reserve(m_store->volume.size());
        for (const market::VolumePoint& point : m_store->volume)
            volume.push_back(volumeRecord(point.time, point.value, point.up, theme));
        m_scene.nowSec = m_store->nowTime;
    }
    // Only future times strictly after the last bar are added, so no time appears twice. For
    // example, with bars ending at 1000 and future times {1000, 1060}, only 1060 is added. With no
    // bars, min() lets every future time through.
    const qint64 lastBar = m_scene.times.empty() ? std::numeric_limits<qint64>::min() : m_scene.times.back();
    std::vector<canvas::LineRecord> future;
    for (const qint64 time : m_futureTimes) {
        if (time <= lastBar)
            continue;
        // Future points have NaN values, so they add time slots to the axis but draw nothing.
        future.push_back({time, std::numeric_limits<double>::quiet_NaN()});
        m_scene.times.push_back(time);
    }
    // `own` stays alive until the function returns, so the data and view updates below all happen
    // inside m_userMoves' ownChange scope.
    auto own = m_userMoves.ownChange();
    m_candles->setData(std::move(candles));
    m_volume->setData(std::move(volume));
    m_futureSeries->setData(std::move(future));
    // Each indicator gets its series from the store, or null when there is no store or the store
    // has no entry for its code.
    for (const auto& lines : m_indicators) {
        const market::IndicatorSeries* series = nullptr;
        if (m_store) {
            const auto found = m_store->ind.find(lines->indicator().code);
            if (found != m_store->ind.end())
                series = &found->second;
        }
        lines->setData(series);
    }
    // This runs after setData so the forming bar overwrites or extends the freshly set candles.
    // Visibility comes next, because hover lists, bands and markers read the new data. The view is
    // applied last, over the final times.
    applyForming();
    recomputeVisibility();
    updateZoomButton();
    applyView();
}

// Falls back to the full applyData when the change is whole, the chart is unbuilt, there is no
// store, or there are no candles yet to splice into. m_futureTimes is stored before either path
// runs.
void ChartController::applyStoreChange(const market::StoreChange& change, std::vector<qint64> futureTimes)
{
    m_futureTimes = std::move(futureTimes);
    if (change.whole || !m_canvas || !m_store || m_candles->size() == 0) {
        m_needHistoryReported = false;
        applyData();
        return;
    }
    // An empty change keeps the new future times in m_futureTimes but draws nothing.
    if (change.empty())
        return;
    auto own = m_userMoves.ownChange();
    bool newestChanged = false;
    // A bars change that reached the newest end may have moved the last bar forward over future
    // slots. It also erased the scene's future times, so applyFutureTimes must run.
    if (change.bars) {
        m_needHistoryReported = false;
        newestChanged = applyBarsChange(*change.bars);
    }
    if (newestChanged || change.future)
        applyFutureTimes();
    // The candles whose markers are merged again: a new bar may admit marks that waited for it.
    std::optional<market::SecondsRange> marksSpan;
    const auto addMarks = [&marksSpan](market::SecondsRange span) {
        marksSpan = marksSpan
                        ? market::SecondsRange{std::min(marksSpan->from, span.from), std::max(marksSpan->to, span.to)}
                        : span;
    };
    if (newestChanged)
        addMarks(*change.bars);
    for (const auto& [code, span] : change.codes) {
        const auto found = m_store->ind.find(code);
        const market::IndicatorSeries* series = found == m_store->ind.end() ? nullptr : &found->second;
        for (const auto& lines : m_indicators) {
            if (lines->indicator().code == code)
                lines->applyChange(series, span);
        }
        // Only catalog items that draw marks or triangles widen the markers span; other code
        // changes affect only their lines and the forward lines.
        const bool hasMarks =
            m_composition && std::any_of(m_composition->catalog.begin(), m_composition->catalog.end(),
                                         [&code](const indicators::ChartIndicator& item) {
                                             return item.code == code && (item.marks || item.triangles);
                                         });
        if (hasMarks)
            addMarks(span);
    }
    // The forming bar is laid again because a splice may have replaced the newest candle with the
    // stored one.
    applyForming();
    if (!change.codes.empty())
        recomputeBands();
    if (marksSpan) {
        // A span starting at min() stands for all time, so markers are rebuilt whole rather than
        // replaced over a range.
        const bool everything = marksSpan->from == std::numeric_limits<qint64>::min();
        rebuildMarkers(everything ? std::nullopt : marksSpan);
    }
    if (change.forward || !change.codes.empty())
        rebuildForwardLines();
    updateZoomButton();
    applyView();
    redrawPrimitives();
}

// Splices the store's bars over `span` into candles and volume, then mirrors the same change into
// the scene's times. A span ending before the first existing candle counts as history put in
// front. Any other span replaces everything from span.from onward. The caller guarantees at least
// one candle exists.
bool ChartController::applyBarsChange(market::SecondsRange span)
{
    const ChartTheme& theme = *m_theme;
    const qint64 firstBefore = m_candles->timeAt(0);
    spliceInto(*m_candles, m_store->bars, span, [&theme](const market::Bar& bar) { return candleRecord(bar, theme); });
    spliceInto(*m_volume, m_store->volume, span, [&theme](const market::VolumePoint& point) {
        return volumeRecord(point.time, point.value, point.up, theme);
    });
    // The scene's bar times follow the same splice.
    const auto timeBefore = [](const market::Bar& bar, qint64 time) { return bar.time < time; };
    std::vector<qint64> times;
    std::vector<qint64> synthetic;
    // History case: the store's bars before the old first candle go to the front of the scene's
    // times. For example, with the first candle at 5000, lower_bound stops at the bar at 5000, so
    // only older times are added and existing ones are not repeated.
    if (span.to < firstBefore) {
        const auto end = std::lower_bound(m_store->bars.begin(), m_store->bars.end(), firstBefore, timeBefore);
        for (auto bar = m_store->bars.begin(); bar != end; ++bar) {
            times.push_back(bar->time);
            if (bar->synthetic)
                synthetic.push_back(bar->time);
        }
        m_scene.times.insert(m_scene.times.begin(), times.begin(), times.end());
        m_scene.syntheticTimes.insert(m_scene.syntheticTimes.begin(), synthetic.begin(), synthetic.end());
        return false;
    }
    // Tail case: every scene time from span.from on is dropped, future times included, since they
    // sit after the bars. The store's bars are then appended again. Returning true makes the
    // caller restore the future times.
    m_scene.times.erase(std::lower_bound(m_scene.times.begin(), m_scene.times.end(), span.from), m_scene.times.end());
    m_scene.syntheticTimes.erase(
        std::lower_bound(m_scene.syntheticTimes.begin(), m_scene.syntheticTimes.end(), span.from),
        m_scene.syntheticTimes.end());
    for (auto bar = std::lower_bound(m_store->bars.begin(), m_store->bars.end(), span.from, timeBefore);
         bar != m_store->bars.end(); ++bar) {
        m_scene.times.push_back(bar->time);
        if (bar->synthetic)
            m_scene.syntheticTimes.push_back(bar->time);
    }
    return true;
}

// Relies on m_scene.times being sorted, with the future times after the last store bar; everything
// past that bar is cut and derived again from m_futureTimes.
void ChartController::applyFutureTimes()
{
    // The scene's times end with the future ones after the last bar; those are set again.
    const qint64 lastBar = m_store->bars.empty() ? std::numeric_limits<qint64>::min() : m_store->bars.back().time;
    m_scene.times.erase(std::upper_bound(m_scene.times.begin(), m_scene.times.end(), lastBar), m_scene.times.end());
    std::vector<canvas::LineRecord> future;
    for (const qint64 time : m_futureTimes) {
        if (time <= lastBar)
            continue;
        future.push_back({time, std::numeric_limits<double>::quiet_NaN()});
        m_scene.times.push_back(time);
    }
    // Replaced rather than set: the future's times that bars took over stay on the axis without
    // rebuilding it.
    m_futureSeries->replaceFrom(std::numeric_limits<qint64>::min(), std::move(future));
    m_scene.nowSec = m_store->nowTime;
}

// A forming bar older than the last candle is ignored. A bar at that candle's time overwrites it,
// and a later bar is added after it. Volume direction is close >= open, so a flat bar counts as
// up.
void ChartController::applyForming()
{
    if (!m_canvas || !m_forming || m_candles->size() == 0)
        return;
    const market::Bar& bar = m_forming->bar;
    if (bar.time < m_candles->timeAt(m_candles->size() - 1))
        return;
    m_candles->update(candleRecord(bar, *m_theme));
    m_volume->update(volumeRecord(bar.time, m_forming->volume, bar.close >= bar.open, *m_theme));
}

void ChartController::recomputeVisibility()
{
    if (!m_canvas)
        return;
    for (const auto& lines : m_indicators) {
        // An indicator is drawn only when its code is visible and its pane is not stripped; the
        // same test filters the hover lists below.
        const bool drawn = m_visibility.visible.contains(lines->indicator().code) && !paneStripped(lines->pane());
        lines->setVisibility(drawn, m_visibility.showFuture, m_visibility.fan);
    }
    for (auto& list : m_hoverLists)
        list.clear();
    for (const auto& lines : m_indicators) {
        const QString& code = lines->indicator().code;
        if (!m_visibility.visible.contains(code) || paneStripped(lines->pane()))
            continue;
        for (const canvas::SeriesId id : lines->hoverSeries(m_visibility.showFuture, m_visibility.fan))
            m_hoverLists[std::size_t(lines->pane())].emplace_back(id, code);
    }
    recomputeBands();
    applyValueLabels();
    applyGuides();
    rebuildMarkers();
    rebuildForwardLines();
    redrawPrimitives();
}

// A band is kept only for a visible channel indicator in pane 0 whose upper and lower series are
// both non-empty. The scene holds pointers into the store's series, not copies.
void ChartController::recomputeBands()
{
    m_scene.bands.clear();
    for (const auto& lines : m_indicators) {
        const QString& code = lines->indicator().code;
        if (!lines->isChannel() || lines->pane() != 0 || !m_store || !m_visibility.visible.contains(code) ||
            paneStripped(lines->pane()))
            continue;
        const auto found = m_store->ind.find(code);
        if (found != m_store->ind.end() && !found->second.upper.empty() && !found->second.lower.empty())
            m_scene.bands.push_back({code, lines->indicator().colour, &found->second.upper, &found->second.lower});
    }
}

void ChartController::applyValueLabels()
{
    for (const auto& lines : m_indicators)
        lines->setValueLabel(m_lineOptions.valueLabels);
}

void ChartController::applyGuides()
{
    if (!m_canvas)
        return;
    canvas::ChartModel& model = m_canvas->model();
    for (int pane = 0; pane < int(m_guideHosts.size()); ++pane) {
        auto& [hostId, lineIds] = m_guideHosts[std::size_t(pane)];
        // The guides sit on the pane's first drawn main line; they move when that line changes.
        canvas::SeriesId wantedHost = 0;
        for (const auto& lines : m_indicators) {
            if (lines->pane() == pane && m_visibility.visible.contains(lines->indicator().code)) {
                wantedHost = lines->mainSeries();
                break;
            }
        }
        // A stripped pane keeps its host id but gets no guide values, so its guide lines are
        // removed.
        const QList<double> values = paneStripped(pane) || wantedHost == 0
                                         ? QList<double>{}
                                         : indicators::guideValues(m_composition->panes[pane], m_lineOptions.guides);
        if (hostId != 0) {
            if (canvas::Series* host = model.series(hostId))
                for (const canvas::PriceLineId id : lineIds)
                    host->removePriceLine(id);
        }
        lineIds.clear();
        hostId = wantedHost;
        if (wantedHost == 0)
            continue;
        canvas::Series* host = model.series(wantedHost);
        for (const double value : values)
            lineIds.push_back(host->addPriceLine({value, m_theme->border, 1, canvas::LineDash::Dashed, false, {}}));
    }
}

void ChartController::rebuildMarkers(std::optional<market::SecondsRange> span)
{
    if (!m_canvas)
        return;
    // With a span only the candles from its start to its end are merged again; marks are looked
    // up by their candle, so a span's marks run to the end of its last candle.
    const qint64 tf = m_scene.tfSec;
    const bool partial = span.has_value();
    const qint64 fromCandle = partial ? market::floorDiv(span->from, tf) * tf : 0;
    const qint64 toCandle = partial ? market::floorDiv(span->to, tf) * tf : 0;
    std::vector<CodeMarks> arrowCodes;
    std::vector<CodeMarks> triangleCodes;
    // The filtered copies live here because CodeMarks points at them. Reserving the catalog's size
    // stops emplace_back from reallocating and moving vectors already pointed to.
    std::vector<std::vector<market::SignalMark>> inSpan; // the marks a span keeps, per code
    if (m_composition && m_store) {
        inSpan.reserve(std::size_t(m_composition->catalog.size()));
        for (const indicators::ChartIndicator& item : m_composition->catalog) {
            if (!m_visibility.visible.contains(item.code) || (!item.marks && !item.triangles))
                continue;
            const auto found = m_store->ind.find(item.code);
            if (found == m_store->ind.end())
                continue;
            const std::vector<market::SignalMark>* marks = &found->second.marks;
            if (partial) {
                std::vector<market::SignalMark>& kept = inSpan.emplace_back();
                std::copy_if(marks->begin(), marks->end(), std::back_inserter(kept),
                             [&](const market::SignalMark& mark) {
                                 const qint64 candle = market::floorDiv(mark.time, tf) * tf;
                                 return candle >= fromCandle && candle <= toCandle;
                             });
                marks = &kept;
            }
            (item.triangles ? triangleCodes : arrowCodes).push_back({item.code, marks});
        }
    }
    // lastBarSec stays empty when there are no candles.
    MarkerInputs inputs{tf, std::nullopt, m_visibility.withdrawn};
    if (m_candles->size() > 0)
        inputs.lastBarSec = m_candles->timeAt(m_candles->size() - 1);
    const std::vector<SignalArrow> arrows = mergeArrows(arrowCodes, inputs);
    std::vector<canvas::SeriesMarker> markers;
    markers.reserve(arrows.size());
    // Up arrows sit below the bar and down arrows above it; arrows that are not kept are drawn at
    // alpha 0.38.
    for (const SignalArrow& arrow : arrows) {
        QColor colour = arrow.up ? m_theme->up : m_theme->down;
        if (!arrow.kept)
            colour = withAlpha(colour, 0.38);
        markers.push_back({arrow.candle,
                           arrow.up ? canvas::MarkerPosition::BelowBar : canvas::MarkerPosition::AboveBar,
                           arrow.up ? canvas::MarkerShape::ArrowUp : canvas::MarkerShape::ArrowDown,
                           colour,
                           arrow.sizeFactor(),
                           {}});
    }
    std::vector<SignalTriangle> triangles = mergeTriangles(triangleCodes, inputs, arrows);
    if (!partial) {
        m_candles->setMarkers(std::move(markers));
        m_scene.triangles = std::move(triangles);
        return;
    }
    m_candles->replaceMarkers(fromCandle, toCandle, std::move(markers));
    // The scene's triangles are kept sorted by candle. Those in [fromCandle, toCandle] are erased,
    // and the new ones go in at the same place, so the order holds.
    auto& scene = m_scene.triangles;
    const auto first = std::lower_bound(scene.begin(), scene.end(), fromCandle,
                                        [](const SignalTriangle& t, qint64 time) { return t.candle < time; });
    const auto last = std::upper_bound(first, scene.end(), toCandle,
                                       [](qint64 time, const SignalTriangle& t) { return time < t.candle; });
    const auto at = scene.erase(first, last);
    scene.insert(at, std::make_move_iterator(triangles.begin()), std::make_move_iterator(triangles.end()));
}

// The lines are cleared first, so the early return also removes drawn forward lines. A line needs
// all of these: the indicator predicts and has a forward spec, there is a want for it, the store
// has its state, its code is drawn, and the want's `at` equals the state's. Leads are walked in
// reverse, so the scene lists them backwards.
void ChartController::rebuildForwardLines()
{
    m_scene.forwardLines.clear();
    if (!m_canvas || !m_store || !m_store->fwd)
        return redrawPrimitives();
    const std::set<QString> drawn = drawnCodes();
    for (const auto& lines : m_indicators) {
        const indicators::ChartIndicator& item = lines->indicator();
        const auto codeSpec = item.predicts ? indicators::forwardSpec(item.code) : std::nullopt;
        const auto want = m_forwardWants.find(item.code);
        const auto state = m_store->fwd->find(item.code);
        if (!codeSpec || want == m_forwardWants.end() || state == m_store->fwd->end() || !drawn.contains(item.code) ||
            want->second.at != state->second.at)
            continue;
        for (auto lead = want->second.leads.rbegin(); lead != want->second.leads.rend(); ++lead) {
            const auto line = state->second.lines.find(*lead);
            if (line == state->second.lines.end() || line->second.empty())
                continue;
            SceneForwardLine forward;
            forward.key = indicators::lineKey(item.code, *lead);
            forward.code = item.code;
            forward.pane = lines->pane();
            forward.colour = item.colour;
            forward.dash = item.dash;
            forward.leadAlpha = indicators::leadAlpha(*lead, *codeSpec);
            forward.points = &line->second;
            m_scene.forwardLines.push_back(forward);
        }
    }
    applyForwardLook();
    redrawPrimitives();
}

// A focus key counts only when it matches a current line. Otherwise every line gets no focus
// state, instead of all being treated as unfocused.
void ChartController::applyForwardLook()
{
    const bool anyFocused = m_scene.focusedForwardKey.has_value() &&
                            std::any_of(m_scene.forwardLines.begin(), m_scene.forwardLines.end(),
                                        [&](const auto& line) { return line.key == *m_scene.focusedForwardKey; });
    for (SceneForwardLine& line : m_scene.forwardLines) {
        const std::optional<bool> isFocused =
            anyFocused ? std::optional<bool>(line.key == *m_scene.focusedForwardKey) : std::nullopt;
        const ForwardLook look =
            forwardLook(line.leadAlpha, m_lineOptions.boldLines, isFocused, emphasisModeOf(line.code, m_focus));
        line.alpha = look.alpha;
        line.width = look.width;
    }
}

void ChartController::applyEmphasis()
{
    for (const auto& lines : m_indicators)
        lines->setEmphasis(emphasisModeOf(lines->indicator().code, m_focus), m_lineOptions.boldLines);
}

// Any change to the scene's lines, bands or markers needs a full redraw of the canvas model.
void ChartController::redrawPrimitives()
{
    if (m_canvas)
        m_canvas->model().invalidate(canvas::RedrawLevel::Full);
}

} // namespace talvo::drawing
