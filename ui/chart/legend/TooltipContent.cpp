/*
 * Builds the crosshair tooltip's data and picks where the tooltip is placed. tooltipContent
 * returns nothing but an empty content when there is no hover or no store. Otherwise it fills the
 * time texts and the price bar, then walks the catalog in order: first rows for signal marks
 * inside the hovered candle (price pane only), then one value row per visible indicator drawn on
 * the hovered pane. tooltipPosition is pure arithmetic on the pointer and the area size.
 */
#include "ui/chart/legend/TooltipContent.h"

#include "ui/chart/legend/LegendValues.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"

#include <QtMath>

#include <algorithm>

namespace talvo::legend {

namespace {

// The pointer offset, the left jump used near the right edge, the space the right edge must leave,
// and the lowest allowed top margin, all in pixels.
constexpr int kOffsetPx = 18;
constexpr int kLeftFlipPx = 214;
constexpr int kRightRoomPx = 300;
constexpr int kMinTopPx = 8;

// Builds a mark's name from the indicator name. Triangle indicators add "confirmed" or "turn", and
// a mark that was not kept also gets " · " and "withdrawn".
QString markName(const indicators::ChartIndicator& indicator, const market::SignalMark& mark)
{
    QString name = indicator.name;
    if (indicator.triangles) {
        name += QLatin1Char(' ') +
                i18n::text(mark.confirmed ? QStringLiteral("legend.confirmed") : QStringLiteral("legend.turn"));
    }
    if (!mark.kept)
        name += QStringLiteral(" · ") + i18n::text(QStringLiteral("legend.withdrawn"));
    return name;
}

} // namespace

TooltipContent tooltipContent(const LegendState& state, const TooltipOptions& options)
{
    TooltipContent content;
    if (!state.hover || !state.store)
        return content;
    const market::ChartStore& store = *state.store;
    const qint64 hoverSec = state.hover->timeSec;
    const bool pricePane = state.hover->pane == QStringLiteral("price");
    const QTimeZone zone = i18n::zoneNamed(state.timeZone);
    content.time =
        i18n::formatDateTime(hoverSec * 1000, zone) + QLatin1Char(' ') + i18n::offsetLabelAt(hoverSec * 1000, zone);
    if (state.head.exchangeZone && i18n::isUsableZone(*state.head.exchangeZone)) {
        content.exchange = i18n::formatTime(hoverSec * 1000, i18n::zoneNamed(*state.head.exchangeZone)) +
                           QLatin1Char(' ') + i18n::zoneDisplayName(*state.head.exchangeZone);
    }
    // A hover later than the store's now time counts as a prediction, and no bar is shown for it.
    // A store without a now time never predicts.
    content.prediction = store.nowTime && hoverSec > *store.nowTime;
    if (pricePane && !content.prediction)
        content.bar = headBar(store, state.forming, hoverSec);
    const QTimeZone userZone = zone;
    for (const indicators::ChartIndicator& indicator : state.catalog) {
        if (!state.visible.contains(indicator.code))
            continue;
        const auto series = store.ind.find(indicator.code);
        if (series == store.ind.end())
            continue;
        if (pricePane) {
            for (const market::SignalMark& mark : series->second.marks) {
                // A mark belongs to the hovered candle when its time lies in [hoverSec, hoverSec +
                // tfSec − 1]. With tfSec 60 and hoverSec 1000, that is 1000 to 1059. Withdrawn
                // marks are shown only when state.withdrawn is set.
                if (mark.time < hoverSec || mark.time > hoverSec + state.tfSec - 1 || (!mark.kept && !state.withdrawn))
                    continue;
                TooltipRow row;
                row.indicator = indicator;
                row.glyph = markGlyph(mark, indicator.triangles);
                row.glyphColour = markColour(mark, indicator, state.colours.up, state.colours.down);
                row.faded = !mark.kept;
                row.name = markName(indicator, mark);
                row.value = i18n::formatTime(mark.time * 1000, userZone);
                content.rows.push_back(row);
            }
        }
        // Value rows come only from indicators drawn on the hovered pane. Signal-only indicators
        // contribute marks, never values.
        if (indicator.pane != state.hover->pane || indicator.signalOnly)
            continue;
        std::optional<double> value = valueAt(series->second.line, hoverSec);
        bool predicted = false;
        // When the line has no value at this time, the middle of the current prediction is tried,
        // if showFuture allows it. A hit there is flagged and drawn with a dotted sample.
        if (!value && options.showFuture && series->second.current) {
            value = valueAt(series->second.current->middle, hoverSec);
            predicted = value.has_value();
        }
        if (!value)
            continue;
        TooltipRow row;
        row.indicator = indicator;
        row.name = indicator.name;
        row.value = indicatorNumber(value, indicator);
        row.predicted = predicted;
        if (predicted)
            row.indicator.dash = indicators::Dash::Dotted;
        content.rows.push_back(row);
    }
    return content;
}

// An unmeasured area counts as 1000 × 600. With width 1000 and x = 700, x + 18 = 718 is more than
// 1000 − 300 = 700, so left = 700 − 214 = 486. With height 600 and 5 rows, the lowest top is 600 −
// 70 − 90 − 60 = 380. The top is y + 18, capped at that and kept at least 8.
QPoint tooltipPosition(double x, double y, int rows, QSize area)
{
    if (area.width() <= 0 || area.height() <= 0)
        area = QSize(1000, 600);
    const double left = x + kOffsetPx > area.width() - kRightRoomPx ? x - kLeftFlipPx : x + kOffsetPx;
    const double lowest = area.height() - 70 - 18.0 * rows - 60;
    const double top = std::max<double>(kMinTopPx, std::min(y + kOffsetPx, lowest));
    return {qRound(left), qRound(top)};
}

} // namespace talvo::legend
