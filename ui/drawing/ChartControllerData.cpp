// The data side of ChartController: series data, the forming candle, visibility, guides, markers,
// forward lines and emphasis.

#include "ui/drawing/ChartController.h"
#include "ui/indicators/ForwardLeads.h"

#include <algorithm>

namespace talvo::drawing {

namespace {

constexpr double kVolumeAlpha = 0.28;
// A synthetic candle shows only its wick: a transparent colour that is not 0 (0 means the default).
constexpr QRgb kTransparent = 0x00010101;

canvas::CandleRecord candleRecord(const market::Bar& bar, const ChartTheme& theme)
{
    canvas::CandleRecord record{bar.time, bar.open, bar.high, bar.low, bar.close, 0, 0, 0};
    if (bar.synthetic) {
        record.bodyColor = kTransparent;
        record.borderColor = kTransparent;
        record.wickColor = theme.muted.rgba();
    }
    return record;
}

canvas::HistogramRecord volumeRecord(qint64 time, double value, bool up, const ChartTheme& theme)
{
    return {time, value, withAlpha(up ? theme.up : theme.down, kVolumeAlpha).rgba()};
}

} // namespace

void ChartController::applyData()
{
    if (!canvas_)
        return;
    const ChartTheme& theme = *theme_;
    std::vector<canvas::CandleRecord> candles;
    std::vector<canvas::HistogramRecord> volume;
    scene_.times.clear();
    scene_.syntheticTimes.clear();
    scene_.nowSec.reset();
    if (store_) {
        candles.reserve(store_->bars.size());
        for (const market::Bar& bar : store_->bars) {
            candles.push_back(candleRecord(bar, theme));
            scene_.times.push_back(bar.time);
            if (bar.synthetic)
                scene_.syntheticTimes.push_back(bar.time);
        }
        volume.reserve(store_->volume.size());
        for (const market::VolumePoint& point : store_->volume)
            volume.push_back(volumeRecord(point.time, point.value, point.up, theme));
        scene_.nowSec = store_->nowTime;
    }
    const qint64 lastBar = scene_.times.empty() ? std::numeric_limits<qint64>::min() : scene_.times.back();
    std::vector<canvas::LineRecord> future;
    for (const qint64 time : futureTimes_) {
        if (time <= lastBar)
            continue;
        future.push_back({time, std::numeric_limits<double>::quiet_NaN()});
        scene_.times.push_back(time);
    }
    auto own = userMoves_.ownChange();
    candles_->setData(std::move(candles));
    volume_->setData(std::move(volume));
    futureSeries_->setData(std::move(future));
    for (const auto& lines : indicators_) {
        const market::IndicatorSeries* series = nullptr;
        if (store_) {
            const auto found = store_->ind.find(lines->indicator().code);
            if (found != store_->ind.end())
                series = &found->second;
        }
        lines->setData(series);
    }
    applyForming();
    recomputeVisibility();
    updateZoomButton();
    applyView();
}

void ChartController::applyForming()
{
    if (!canvas_ || !forming_ || candles_->size() == 0)
        return;
    const market::Bar& bar = forming_->bar;
    if (bar.time < candles_->timeAt(candles_->size() - 1))
        return;
    candles_->update(candleRecord(bar, *theme_));
    volume_->update(volumeRecord(bar.time, forming_->volume, bar.close >= bar.open, *theme_));
}

void ChartController::recomputeVisibility()
{
    if (!canvas_)
        return;
    for (const auto& lines : indicators_) {
        const bool drawn = visibility_.visible.contains(lines->indicator().code) && !paneStripped(lines->pane());
        lines->setVisibility(drawn, visibility_.showFuture, visibility_.fan);
    }
    for (auto& list : hoverLists_)
        list.clear();
    scene_.bands.clear();
    for (const auto& lines : indicators_) {
        const QString& code = lines->indicator().code;
        if (!visibility_.visible.contains(code) || paneStripped(lines->pane()))
            continue;
        for (const canvas::SeriesId id : lines->hoverSeries(visibility_.showFuture, visibility_.fan))
            hoverLists_[std::size_t(lines->pane())].emplace_back(id, code);
        if (lines->isChannel() && lines->pane() == 0 && store_) {
            const auto found = store_->ind.find(code);
            if (found != store_->ind.end() && !found->second.upper.empty() && !found->second.lower.empty())
                scene_.bands.push_back({code, lines->indicator().color, &found->second.upper, &found->second.lower});
        }
    }
    applyValueLabels();
    applyGuides();
    rebuildMarkers();
    rebuildForwardLines();
    redrawPrimitives();
}

void ChartController::applyValueLabels()
{
    for (const auto& lines : indicators_)
        lines->setValueLabel(lineOptions_.valueLabels);
}

void ChartController::applyGuides()
{
    if (!canvas_)
        return;
    canvas::ChartModel& model = canvas_->model();
    for (int pane = 0; pane < int(guideHosts_.size()); ++pane) {
        auto& [hostId, lineIds] = guideHosts_[std::size_t(pane)];
        // The guides sit on the pane's first drawn main line; they move when that line changes.
        canvas::SeriesId wantedHost = 0;
        for (const auto& lines : indicators_) {
            if (lines->pane() == pane && visibility_.visible.contains(lines->indicator().code)) {
                wantedHost = lines->mainSeries();
                break;
            }
        }
        const QList<double> values = paneStripped(pane) || wantedHost == 0
                                         ? QList<double>{}
                                         : indicators::guideValues(composition_->panes[pane], lineOptions_.guides);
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
            lineIds.push_back(host->addPriceLine({value, theme_->border, 1, canvas::LineDash::Dashed, false, {}}));
    }
}

void ChartController::rebuildMarkers()
{
    if (!canvas_)
        return;
    std::vector<CodeMarks> arrowCodes;
    std::vector<CodeMarks> triangleCodes;
    if (composition_ && store_) {
        for (const indicators::ChartIndicator& item : composition_->catalog) {
            if (!visibility_.visible.contains(item.code) || (!item.marks && !item.triangles))
                continue;
            const auto found = store_->ind.find(item.code);
            if (found == store_->ind.end())
                continue;
            (item.triangles ? triangleCodes : arrowCodes).push_back({item.code, &found->second.marks});
        }
    }
    MarkerInputs inputs{scene_.tfSec, std::nullopt, visibility_.withdrawn};
    if (candles_->size() > 0)
        inputs.lastBarSec = candles_->timeAt(candles_->size() - 1);
    const std::vector<SignalArrow> arrows = mergeArrows(arrowCodes, inputs);
    std::vector<canvas::SeriesMarker> markers;
    markers.reserve(arrows.size());
    for (const SignalArrow& arrow : arrows) {
        QColor color = arrow.up ? theme_->up : theme_->down;
        if (!arrow.kept)
            color = withAlpha(color, 0.38);
        markers.push_back({arrow.candle,
                           arrow.up ? canvas::MarkerPosition::BelowBar : canvas::MarkerPosition::AboveBar,
                           arrow.up ? canvas::MarkerShape::ArrowUp : canvas::MarkerShape::ArrowDown,
                           color,
                           arrow.sizeFactor(),
                           {}});
    }
    candles_->setMarkers(std::move(markers));
    scene_.triangles = mergeTriangles(triangleCodes, inputs, arrows);
}

void ChartController::rebuildForwardLines()
{
    scene_.forwardLines.clear();
    if (!canvas_ || !store_ || !store_->fwd)
        return redrawPrimitives();
    const std::set<QString> drawn = drawnCodes();
    for (const auto& lines : indicators_) {
        const indicators::ChartIndicator& item = lines->indicator();
        const auto codeSpec = item.predicts ? indicators::forwardSpec(item.code) : std::nullopt;
        const auto want = forwardWants_.find(item.code);
        const auto state = store_->fwd->find(item.code);
        if (!codeSpec || want == forwardWants_.end() || state == store_->fwd->end() || !drawn.contains(item.code) ||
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
            forward.color = item.color;
            forward.dash = item.dash;
            forward.leadAlpha = indicators::leadAlpha(*lead, *codeSpec);
            forward.points = &line->second;
            scene_.forwardLines.push_back(forward);
        }
    }
    applyForwardLook();
    redrawPrimitives();
}

void ChartController::applyForwardLook()
{
    const bool anyFocused = scene_.focusedForwardKey.has_value() &&
                            std::any_of(scene_.forwardLines.begin(), scene_.forwardLines.end(),
                                        [&](const auto& line) { return line.key == *scene_.focusedForwardKey; });
    for (SceneForwardLine& line : scene_.forwardLines) {
        const std::optional<bool> isFocused =
            anyFocused ? std::optional<bool>(line.key == *scene_.focusedForwardKey) : std::nullopt;
        const ForwardLook look =
            forwardLook(line.leadAlpha, lineOptions_.boldLines, isFocused, emphasisModeOf(line.code, focus_));
        line.alpha = look.alpha;
        line.width = look.width;
    }
}

void ChartController::applyEmphasis()
{
    for (const auto& lines : indicators_)
        lines->setEmphasis(emphasisModeOf(lines->indicator().code, focus_), lineOptions_.boldLines);
}

void ChartController::redrawPrimitives()
{
    if (canvas_)
        canvas_->model().invalidate(canvas::RedrawLevel::Full);
}

} // namespace talvo::drawing
