/*
 * Computes tick weights and labels for the time axis in one time zone. ZoneOffsets caches the
 * zone's UTC offset per UTC hour, so wallSecAt can shift an instant to local wall time cheaply. A
 * tick weight compares two such wall times. ZoneTimeLabels holds a ZoneOffsets for its named zone
 * and answers the canvas formatter's calls from it.
 */
#include "ui/drawing/view/ZoneTimeLabels.h"

#include "ui/i18n/TimeAxisLabels.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/market/TimeFrame.h"

namespace talvo::view {
namespace {

constexpr qint64 kSecondsPerHour = 3600;
// Enough hours for years of hourly candles; past it the cache starts over.
constexpr qsizetype kMaxCachedHours = 200'000;

QTimeZone usableOrUtc(const QTimeZone& zone)
{
    // An invalid zone falls back to UTC.
    return zone.isValid() ? zone : QTimeZone::utc();
}

} // namespace

ZoneOffsets::ZoneOffsets(const QTimeZone& zone)
    : m_zone(usableOrUtc(zone))
{
}

qint64 ZoneOffsets::offsetSecAt(canvas::TimeSec utcSec) const
{
    const qint64 hour = market::floorDiv(utcSec, kSecondsPerHour);
    if (const auto found = m_offsetByHour.constFind(hour); found != m_offsetByHour.cend())
        return *found;
    if (m_offsetByHour.size() >= kMaxCachedHours)
        m_offsetByHour.clear();
    // The offset is read at the start of the hour and taken as constant through it; the lookup
    // takes milliseconds and returns minutes, hence the factors 1000 and 60.
    const qint64 offsetSec = qint64(i18n::zoneOffsetMinutes(hour * kSecondsPerHour * 1000, m_zone)) * 60;
    m_offsetByHour.insert(hour, offsetSec);
    return offsetSec;
}

canvas::TickWeight zoneTickWeight(const ZoneOffsets& offsets, canvas::TimeSec previous, canvas::TimeSec time)
{
    return canvas::tickWeightOfWallTimes(offsets.wallSecAt(previous), offsets.wallSecAt(time));
}

std::vector<canvas::TickWeight> zoneTickWeights(const ZoneOffsets& offsets, std::span<const canvas::TimeSec> times,
                                                int fromIndex)
{
    std::vector<canvas::TickWeight> weights;
    const auto count = qint64(times.size());
    // A start outside the series gives an empty list.
    if (fromIndex < 0 || fromIndex >= count)
        return weights;
    for (qint64 i = fromIndex; i < count; ++i) {
        const auto at = std::size_t(i);
        if (i > 0) {
            weights.push_back(zoneTickWeight(offsets, times[at - 1], times[at]));
        } else if (count > 1) {
            // The first point has no predecessor, so one is made up a rounded-up average step
            // earlier. Example: times 0, 60, 125 span 125 over 2 steps, which is 62 with remainder
            // 1, so the step is 63.
            const qint64 span = times.back() - times.front();
            const qint64 averageStep = span / (count - 1) + (span % (count - 1) != 0 ? 1 : 0);
            weights.push_back(zoneTickWeight(offsets, times.front() - averageStep, times.front()));
        } else {
            // A lone point is weighed as a year.
            weights.push_back(canvas::TickWeight::Year);
        }
    }
    return weights;
}

ZoneTimeLabels::ZoneTimeLabels(const QString& ianaName)
    : m_zoneName(ianaName)
    , m_offsets(i18n::zoneNamed(ianaName))
{
}

canvas::TickWeight ZoneTimeLabels::weight(canvas::TimeSec previous, canvas::TimeSec time) const
{
    return zoneTickWeight(m_offsets, previous, time);
}

QString ZoneTimeLabels::tickLabel(canvas::TimeSec time, canvas::TickWeight weight) const
{
    // The axis shows no seconds, so the lightest ticks are labelled like minutes.
    return i18n::timeAxisLevelLabel(time * 1000, i18n::timeAxisTickLevel(int(weight)), m_offsets.zone());
}

QString ZoneTimeLabels::crosshairLabel(canvas::TimeSec time) const
{
    return i18n::formatDateTime(time * 1000, m_offsets.zone());
}

} // namespace talvo::view
