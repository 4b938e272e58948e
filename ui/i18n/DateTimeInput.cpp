/*
 * Checks typed date, time and date-time text and turns it into the stored form. Each kind has an
 * anchored expression that accepts the shape. Calendar and clock checks then reject values the
 * shape allows, such as month 13. storedDateTimeInput() is the single check: the invalid marker
 * and the instant conversion both call it, and an empty result means rejected.
 */
#include "ui/i18n/DateTimeInput.h"

#include "ui/i18n/Localisation.h"

#include <QRegularExpression>

namespace talvo::i18n {
namespace {

const QString kDatePattern = QStringLiteral(R"(([0-9]{4})-([0-9]{2})-([0-9]{2}))");
// The seconds group does not capture, so a time always adds exactly two captures (hour, minute).
const QString kTimePattern = QStringLiteral(R"(([0-9]{2}):([0-9]{2})(?::[0-9]{2})?)");

const QRegularExpression& patternOf(DateTimeInputKind kind)
{
    static const QRegularExpression date(QRegularExpression::anchoredPattern(kDatePattern));
    static const QRegularExpression time(QRegularExpression::anchoredPattern(kTimePattern));
    // Date and time may be joined by a blank or "T"; captures 1 to 3 are the date and 4 and 5 the
    // time.
    static const QRegularExpression dateTime(
        QRegularExpression::anchoredPattern(kDatePattern + QStringLiteral("[ T]") + kTimePattern));
    switch (kind) {
    case DateTimeInputKind::Date: return date;
    case DateTimeInputKind::Time: return time;
    case DateTimeInputKind::DateTime: break;
    }
    return dateTime;
}

bool isLeapYear(int year)
{
    // Year 1900 is not a leap year (divisible by 100), but 2000 is (divisible by 400).
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(int year, int month, int day)
{
    // The month range is checked before daysInMonth() indexes its table, so an out-of-range month
    // never reaches it.
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool isValidTime(int hour, int minute)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

} // namespace

QString dateTimeInputPlaceholder(DateTimeInputKind kind)
{
    switch (kind) {
    case DateTimeInputKind::Date: return text(QStringLiteral("input.date"));
    case DateTimeInputKind::Time: return text(QStringLiteral("input.time"));
    case DateTimeInputKind::DateTime: break;
    }
    return text(QStringLiteral("input.dateTime"));
}

QString storedDateTimeInput(DateTimeInputKind kind, const QString& typed)
{
    // The match runs on the trimmed text, and the expression is anchored, so surrounding junk
    // fails.
    const QRegularExpressionMatch match = patternOf(kind).match(typed.trimmed());
    if (!match.hasMatch())
        return {};
    // Captures: date kinds start with year, month, day; the time follows (or stands alone).
    const int timeAt = kind == DateTimeInputKind::Time ? 1 : 4;
    if (kind != DateTimeInputKind::Time) {
        if (!isValidDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()))
            return {};
    }
    if (kind != DateTimeInputKind::Date) {
        if (!isValidTime(match.captured(timeAt).toInt(), match.captured(timeAt + 1).toInt()))
            return {};
    }
    // For the Time kind this string is built from the time captures but is never returned.
    const QString date = match.captured(1) + u'-' + match.captured(2) + u'-' + match.captured(3);
    const QString time = match.captured(timeAt) + u':' + match.captured(timeAt + 1);
    switch (kind) {
    case DateTimeInputKind::Date: return date;
    case DateTimeInputKind::Time: return time;
    case DateTimeInputKind::DateTime: break;
    }
    // Seconds are dropped: a typed "09:30:15" for Time is stored as "09:30".
    return date + u'T' + time;
}

bool isDateTimeInputInvalid(DateTimeInputKind kind, const QString& typed)
{
    return !typed.trimmed().isEmpty() && storedDateTimeInput(kind, typed).isEmpty();
}

QString shownDateTimeInput(DateTimeInputKind kind, const QString& stored)
{
    // 10, 5 and 16 are the lengths of "YYYY-MM-DD", "HH:mm" and "YYYY-MM-DDTHH:mm".
    const int length = kind == DateTimeInputKind::Date ? 10 : kind == DateTimeInputKind::Time ? 5 : 16;
    return stored.left(length).replace(u'T', u' ');
}

std::optional<qint64> storedDateTimeToInstantMs(const QString& stored, const QTimeZone& zone)
{
    // Passing the stored text through the validator again makes a malformed value give nullopt
    // instead of wrong numbers.
    const QString valid = storedDateTimeInput(DateTimeInputKind::DateTime, stored);
    if (valid.isEmpty())
        return std::nullopt;
    // Fixed offsets into the validated "YYYY-MM-DDTHH:mm" form; the seconds are always 0.
    const CalendarParts wall{valid.mid(0, 4).toInt(),  valid.mid(5, 2).toInt(),  valid.mid(8, 2).toInt(),
                             valid.mid(11, 2).toInt(), valid.mid(14, 2).toInt(), 0};
    return wallTimeToInstantMs(wall, zone);
}

} // namespace talvo::i18n
