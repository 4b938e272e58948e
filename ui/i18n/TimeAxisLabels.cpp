/*
 * Maps a chart tick's weight to a label level and formats the tick's instant in a zone.
 * timeAxisTickLabel() gets the level from timeAxisTickLevel(), reads the zone's calendar parts
 * through calendarParts(), and picks either the level's label or a day-and-time label. Every field
 * is zero-padded, so each label has a fixed width.
 */
#include "ui/i18n/TimeAxisLabels.h"

#include "ui/i18n/ZoneTime.h"

namespace talvo::i18n {
namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString fourDigits(int value)
{
    return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

} // namespace

// Thresholds are checked from the highest down, so weight 65 stops at the second test and gives
// level 1. Any weight below 50, negative ones included, gives 3.
int timeAxisTickLevel(int weight)
{
    if (weight >= 70)
        return 0;
    if (weight >= 60)
        return 1;
    if (weight >= 50)
        return 2;
    return 3;
}

QString timeAxisLevelLabel(qint64 atMs, int level, const QTimeZone& zone)
{
    const CalendarParts parts = calendarParts(atMs, zone);
    switch (level) {
    case 0: return fourDigits(parts.year);
    case 1: return fourDigits(parts.year) + u'-' + twoDigits(parts.month);
    case 2: return twoDigits(parts.month) + u'-' + twoDigits(parts.day);
    case 4: return twoDigits(parts.hour) + u':' + twoDigits(parts.minute) + u':' + twoDigits(parts.second);
    // Level 3 and every unlisted level, negative ones included, end here with "HH:mm".
    default: return twoDigits(parts.hour) + u':' + twoDigits(parts.minute);
    }
}

QString timeAxisTickLabel(qint64 atMs, int weight, const QTimeZone& zone)
{
    const int level = timeAxisTickLevel(weight);
    if (level == 3)
        return timeAxisLevelLabel(atMs, level, zone);
    const CalendarParts parts = calendarParts(atMs, zone);
    // Only a tick at local midnight gets its coarse label. Weight 75 at 00:00 gives the four-digit
    // year, but the same weight at 06:30 on the first of March gives "03-01 06:30".
    if (parts.hour == 0 && parts.minute == 0)
        return timeAxisLevelLabel(atMs, level, zone);
    return twoDigits(parts.month) + u'-' + twoDigits(parts.day) + u' ' + twoDigits(parts.hour) + u':' +
           twoDigits(parts.minute);
}

} // namespace talvo::i18n
