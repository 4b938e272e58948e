/*
 * Turns epoch milliseconds into calendar parts through QDateTime, after orUtc() swaps an invalid
 * zone for UTC, and builds every text format from those parts. Offsets are derived rather than
 * read from the zone: the parts are read back as UTC with the proleptic Gregorian arithmetic of
 * partsAsUtcMs(), and the instant is subtracted. wallTimeToInstantMs() runs that arithmetic the
 * other way. zoneNamed() keeps a function-local cache of zones by name that lives for the whole
 * process.
 */
#include "ui/i18n/ZoneTime.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace talvo::i18n {
namespace {

constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kMsPerMinute = 60 * kMsPerSecond;
constexpr qsizetype kMaxZoneNameLength = 64;

QTimeZone orUtc(const QTimeZone& zone)
{
    return zone.isValid() ? zone : QTimeZone::utc();
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString dateText(const CalendarParts& parts)
{
    return QStringLiteral("%1-%2-%3")
        .arg(parts.year, 4, 10, QLatin1Char('0'))
        .arg(twoDigits(parts.month), twoDigits(parts.day));
}

QString timeText(const CalendarParts& parts)
{
    return twoDigits(parts.hour) + u':' + twoDigits(parts.minute);
}

// Rounds toward minus infinity, where C++ division truncates toward zero: floorDiv(-1, 12) is -1,
// while -1 / 12 is 0. Instants before 1970 and months below 1 rely on this.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Days from 1970-01-01 to the first of the month in the proleptic Gregorian calendar (any year,
// months outside 1-12 carry into the year).
qint64 daysToFirstOfMonth(qint64 year, qint64 month)
{
    // Month 13 of year Y gives carry 1 and month 1 of Y+1. Month 0 gives carry -1 and month 12 of
    // Y-1.
    const qint64 carry = floorDiv(month - 1, 12);
    year += carry;
    month -= carry * 12;
    // Years are counted from March so the leap day falls at their end. January and February
    // therefore belong to the previous such year.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = floorDiv(year, 400);
    const qint64 yearOfEra = year - era * 400;
    // This is the day of the March-based year on which the month starts. March gives (0+2)/5 = 0,
    // April (153+2)/5 = 31, and January (1530+2)/5 = 306.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Traced for year 1970, month 1: the year becomes 1969, era 4, yearOfEra 369, dayOfEra
    // 134685+92-3+306 = 135080. That gives 584388+135080-719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// The calendar parts read as if they were UTC, in epoch milliseconds; out-of-range parts carry over.
qint64 partsAsUtcMs(const CalendarParts& parts)
{
    const qint64 days = daysToFirstOfMonth(parts.year, parts.month) + parts.day - 1;
    // Milliseconds are not part of CalendarParts, so the result always falls on a whole second.
    return ((days * 24 + parts.hour) * 60 + parts.minute) * kMsPerMinute + qint64(parts.second) * kMsPerSecond;
}

} // namespace

QTimeZone zoneNamed(const QString& ianaName)
{
    // The system backend looks a zone up as a file below its zone directory, so only names of the
    // IANA shape ("Area/Place_Name", "Etc/GMT+5") reach it; anything else (paths, "..") is unusable.
    static const QRegularExpression ianaShape(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([A-Za-z][A-Za-z0-9_+\-]*(/[A-Za-z0-9_+\-]+)*)")));
    // Only well-formed names are cached, valid or not, so an unknown but well-formed name is
    // looked up once. Malformed names are turned away each time without a lookup.
    static QHash<QString, QTimeZone> cache;
    if (const auto found = cache.constFind(ianaName); found != cache.cend())
        return *found;
    // The length is checked first, so the pattern never runs on a long string.
    const bool wellFormed = ianaName.size() <= kMaxZoneNameLength && ianaShape.match(ianaName).hasMatch();
    const QTimeZone zone = wellFormed ? QTimeZone(ianaName.toUtf8()) : QTimeZone();
    if (wellFormed)
        cache.insert(ianaName, zone);
    return zone;
}

bool isUsableZone(const QString& ianaName)
{
    return zoneNamed(ianaName).isValid();
}

QString specialZone(const QString& ianaName, const QString& defaultZone)
{
    // An empty name, the default zone itself or an unusable name all give the empty string.
    if (ianaName.isEmpty() || ianaName == defaultZone || !isUsableZone(ianaName))
        return {};
    return ianaName;
}

QString zoneDisplayName(const QString& ianaName)
{
    return ianaName.section(u'/', -1).replace(u'_', u' ');
}

QString systemZoneName()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    return id.isEmpty() ? QStringLiteral("UTC") : QString::fromUtf8(id);
}

QTimeZone systemZone()
{
    const QTimeZone zone = zoneNamed(systemZoneName());
    // When the id fails zoneNamed(), for instance because it is not shaped like an IANA name, Qt's
    // own system zone is used.
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

CalendarParts calendarParts(qint64 atMs, const QTimeZone& zone)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(atMs, orUtc(zone));
    const QDate date = local.date();
    const QTime time = local.time();
    return CalendarParts{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

int zoneOffsetMinutes(qint64 atMs, const QTimeZone& zone)
{
    // calendarParts() drops milliseconds, so the instant is floored to match: -1 ms floors to
    // -1000, not 0.
    const qint64 wholeSecondsMs = floorDiv(atMs, kMsPerSecond) * kMsPerSecond;
    const qint64 differenceMs = partsAsUtcMs(calendarParts(atMs, zone)) - wholeSecondsMs;
    // The difference is the offset. lround settles offsets that are not whole minutes: 5445 s is
    // 90.75 minutes and gives 91.
    return static_cast<int>(std::lround(static_cast<double>(differenceMs) / kMsPerMinute));
}

QString offsetLabel(int offsetMinutes)
{
    if (offsetMinutes == 0)
        return QStringLiteral("UTC");
    const int absolute = std::abs(offsetMinutes);
    // The minus is U+2212. For -210 the absolute value is 210, giving "UTC−3" and then ":30".
    QString label = QStringLiteral("UTC") + (offsetMinutes > 0 ? QChar(u'+') : QChar(u'\u2212'));
    label += QString::number(absolute / 60);
    if (absolute % 60 != 0)
        label += u':' + twoDigits(absolute % 60);
    return label;
}

QString offsetLabelAt(qint64 atMs, const QTimeZone& zone)
{
    return offsetLabel(zoneOffsetMinutes(atMs, zone));
}

QString formatDateTime(qint64 atMs, const QTimeZone& zone)
{
    const CalendarParts parts = calendarParts(atMs, zone);
    return dateText(parts) + u' ' + timeText(parts);
}

QString formatTime(qint64 atMs, const QTimeZone& zone)
{
    return timeText(calendarParts(atMs, zone));
}

QString formatDate(qint64 atMs, const QTimeZone& zone)
{
    return dateText(calendarParts(atMs, zone));
}

QString formatTimeWithSeconds(qint64 atMs, const QTimeZone& zone)
{
    const CalendarParts parts = calendarParts(atMs, zone);
    return timeText(parts) + u':' + twoDigits(parts.second);
}

QString formatTimeOrDateTime(qint64 atMs, qint64 nowMs, const QTimeZone& zone)
{
    const CalendarParts at = calendarParts(atMs, zone);
    const CalendarParts now = calendarParts(nowMs, zone);
    // Days are compared in the zone, so two instants an hour apart near midnight can fall on
    // different days.
    const bool sameDay = at.year == now.year && at.month == now.month && at.day == now.day;
    return sameDay ? timeText(at) : dateText(at) + u' ' + timeText(at);
}

qint64 wallTimeToInstantMs(const CalendarParts& wall, const QTimeZone& zone)
{
    const qint64 t0 = partsAsUtcMs(wall);
    // Budapest in winter (+60): 10:00 wall time gives t0 = 10:00 UTC and t1 = 09:00 UTC. The
    // offset at t1 is still +60, so the result is 09:00 UTC, which the zone shows as 10:00. The
    // second step matters when t0 and t1 lie on opposite sides of a change.
    const qint64 t1 = t0 - zoneOffsetMinutes(t0, zone) * kMsPerMinute;
    return t0 - zoneOffsetMinutes(t1, zone) * kMsPerMinute;
}

} // namespace talvo::i18n
