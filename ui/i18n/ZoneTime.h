#pragma once
// Instants (epoch milliseconds) in IANA time zones: calendar parts, offsets and their labels,
// the client's date and time formats, and wall-clock times back to instants.
// An invalid QTimeZone is read as UTC, so bad zone data never breaks a screen.

#include <QString>
#include <QTimeZone>

namespace talvo::i18n {

// Gregorian calendar parts of an instant in a zone, on a 24-hour clock.
struct CalendarParts {
    int year = 1970;
    int month = 1; // 1-12
    int day = 1;   // 1-31
    int hour = 0;  // 0-23
    int minute = 0;
    int second = 0;

    bool operator==(const CalendarParts&) const = default;
};

// The zone of an IANA name (cached per name); an invalid QTimeZone when the name is unusable or not
// shaped like an IANA name.
QTimeZone zoneNamed(const QString& ianaName);
// A zone name is usable when a zone can be made from it.
bool isUsableZone(const QString& ianaName);
// `ianaName` when it is usable and differs from `defaultZone`, else the empty string (no special zone).
QString specialZone(const QString& ianaName, const QString& defaultZone);
// The last "/"-separated part with "_" turned into blanks ("America/New_York" → "New York").
QString zoneDisplayName(const QString& ianaName);

// The operating system's zone name, or "UTC" when it has none.
QString systemZoneName();
QTimeZone systemZone();

CalendarParts calendarParts(qint64 atMs, const QTimeZone& zone);
// The zone's offset from UTC at the instant, in whole minutes (east positive).
int zoneOffsetMinutes(qint64 atMs, const QTimeZone& zone);
// "UTC", "UTC+1", "UTC+5:45", "UTC−3:30" (with the minus sign U+2212).
QString offsetLabel(int offsetMinutes);
QString offsetLabelAt(qint64 atMs, const QTimeZone& zone);

// "YYYY-MM-DD HH:mm", "HH:mm", "YYYY-MM-DD" and "HH:mm:ss" of the instant in the zone.
QString formatDateTime(qint64 atMs, const QTimeZone& zone);
QString formatTime(qint64 atMs, const QTimeZone& zone);
QString formatDate(qint64 atMs, const QTimeZone& zone);
QString formatTimeWithSeconds(qint64 atMs, const QTimeZone& zone);
// Only the time when the instant falls on the same calendar day as `nowMs` in the zone, else the date-time.
QString formatTimeOrDateTime(qint64 atMs, qint64 nowMs, const QTimeZone& zone);

// The instant at which the zone's clocks show `wall`: the wall time read as UTC (t0), less the
// offset at t0 (t1), then t0 less the offset at t1, so times next to a daylight-saving change land
// right. A time in a gap or an overlap gives one of the instants next to it (Europe/Budapest: 02:30 in
// the spring gap gives 03:30 summer time; 02:30 in the autumn overlap gives the later, winter one).
qint64 wallTimeToInstantMs(const CalendarParts& wall, const QTimeZone& zone);

} // namespace talvo::i18n
