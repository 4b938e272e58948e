/*
 * Builds the text for the exchange-time row from the i18n zone helpers: the zone to show, its
 * label, the relabelled axis marks and the crosshair time. Each of these turns TimeSec seconds
 * into milliseconds for the formatters.
 */
#include "ui/drawing/view/ExchangeTimeRow.h"

#include "ui/i18n/TimeAxisLabels.h"
#include "ui/i18n/ZoneTime.h"

#include <cmath>

namespace talvo::view {

std::optional<QString> exchangeZoneToShow(const QString& instrumentZone, const QString& userZone)
{
    const QString zone = i18n::specialZone(instrumentZone, userZone);
    // An empty result from specialZone means no row is shown.
    return zone.isEmpty() ? std::nullopt : std::optional<QString>(zone);
}

QString exchangeZoneLabel(const QString& exchangeZone, qint64 nowMs)
{
    return i18n::zoneDisplayName(exchangeZone) + u' ' + i18n::offsetLabelAt(nowMs, i18n::zoneNamed(exchangeZone));
}

ExchangeRow exchangeRow(const std::vector<canvas::TimeTick>& marks, int plotWidth, const QString& exchangeZone,
                        qint64 nowMs)
{
    // The zone is looked up once and used for every mark.
    const QTimeZone zone = i18n::zoneNamed(exchangeZone);
    ExchangeRow row{plotWidth, exchangeZoneLabel(exchangeZone, nowMs), {}};
    for (const canvas::TimeTick& mark : marks) {
        // The test is written negated, so a NaN x is dropped as well as one outside the plot.
        if (!(mark.x >= 0 && mark.x <= plotWidth))
            continue;
        row.labels.push_back(
            {int(std::lround(mark.x)), i18n::timeAxisTickLabel(mark.time * 1000, int(mark.weight), zone)});
    }
    return row;
}

std::optional<QString> exchangeCursorText(std::optional<canvas::TimeSec> time, double x, int plotWidth,
                                          const QString& exchangeZone)
{
    if (!time || !(x >= 0 && x <= plotWidth))
        return std::nullopt;
    return i18n::formatDateTime(*time * 1000, i18n::zoneNamed(exchangeZone));
}

} // namespace talvo::view
