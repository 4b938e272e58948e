/*
 * Maps UTC calendar quarters and months to half-open millisecond ranges and to their codes, then
 * tests them against OfferBounds to decide which years and periods the wizard may offer.
 * offerBounds builds the bounds once. isOffered tests one period, offeredPeriods scans a year and
 * offeredYears scans from now's year back to the history start. choosePeriod keeps the user's
 * choice only while those scans still list it. The last three functions place the 1-minute book
 * window and count the days it holds.
 */
#include "ui/exports/ExportPeriods.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace talvo::exports {

namespace {

constexpr int kMonthsPerQuarter = 3;

// Month 13 is January of the next year, so a period's exclusive end needs no year arithmetic of
// its own: the fourth quarter of 2026 asks for month 13 and gets 2027-01-01. Expects a month of 1
// or more.
qint64 monthStartMs(int year, int month)
{
    // Months past December roll into the next year.
    const int yearOffset = (month - 1) / 12;
    const int monthInYear = (month - 1) % 12 + 1;
    return QDateTime(QDate(year + yearOffset, monthInYear, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

qint64 dayStart(qint64 atMs)
{
    // Floors to 00:00 UTC also for times before the epoch: for -1 the inner remainder is -1, which
    // is shifted to kDayMs - 1, so the result is -kDayMs rather than 0.
    return atMs - ((atMs % kDayMs) + kDayMs) % kDayMs;
}

} // namespace

int utcYear(qint64 atMs)
{
    return QDateTime::fromMSecsSinceEpoch(atMs, QTimeZone::utc()).date().year();
}

int periodsPerYear(PeriodLength length)
{
    return length == PeriodLength::Quarter ? 4 : 12;
}

PeriodRange periodRangeOf(PeriodLength length, int year, int number)
{
    if (length == PeriodLength::Quarter) {
        const int firstMonth = kMonthsPerQuarter * (number - 1) + 1;
        return {monthStartMs(year, firstMonth), monthStartMs(year, firstMonth + kMonthsPerQuarter)};
    }
    return {monthStartMs(year, number), monthStartMs(year, number + 1)};
}

QString periodCode(PeriodLength length, int year, int number)
{
    const QString yearText = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    if (length == PeriodLength::Quarter)
        return yearText + QStringLiteral("-Q") + QString::number(number);
    return yearText + u'-' + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

std::optional<PeriodRange> periodRange(const QString& code)
{
    static const QRegularExpression quarter(QStringLiteral("^(\\d{4})-Q([1-4])$"));
    static const QRegularExpression month(QStringLiteral("^(\\d{4})-(0[1-9]|1[0-2])$"));
    if (const auto match = quarter.match(code); match.hasMatch())
        return periodRangeOf(PeriodLength::Quarter, match.captured(1).toInt(), match.captured(2).toInt());
    if (const auto match = month.match(code); match.hasMatch())
        return periodRangeOf(PeriodLength::Month, match.captured(1).toInt(), match.captured(2).toInt());
    return std::nullopt;
}

OfferBounds offerBounds(qint64 nowMs, qint64 historyFromMs, std::optional<qint64> bookFromMs, bool bookKnownNull,
                        std::optional<int> viewDays)
{
    OfferBounds bounds;
    bounds.nowMs = nowMs;
    bounds.historyFromMs = bookFromMs ? std::max(historyFromMs, *bookFromMs) : historyFromMs;
    if (viewDays)
        bounds.lowerBoundMs = nowMs - qint64(*viewDays) * kDayMs;
    bounds.nothing = bookKnownNull;
    return bounds;
}

bool isOffered(const OfferBounds& bounds, PeriodLength length, int year, int number)
{
    if (bounds.nothing)
        return false;
    const PeriodRange range = periodRangeOf(length, year, number);
    // A period counts once it has started by now, so the running quarter or month is offered
    // though unfinished. It must also end after the history start and, with view days, start no
    // earlier than the lower bound.
    return range.startMs <= bounds.nowMs && range.endMs > bounds.historyFromMs &&
           (!bounds.lowerBoundMs || range.startMs >= *bounds.lowerBoundMs);
}

std::vector<int> offeredPeriods(const OfferBounds& bounds, PeriodLength length, int year)
{
    std::vector<int> numbers;
    for (int number = 1; number <= periodsPerYear(length); ++number) {
        if (isOffered(bounds, length, year, number))
            numbers.push_back(number);
    }
    return numbers;
}

std::vector<int> offeredYears(const OfferBounds& bounds, PeriodLength length)
{
    std::vector<int> years;
    if (bounds.nothing)
        return years;
    const int oldest = utcYear(bounds.historyFromMs);
    // Newest first, because choosePeriod takes the front as its fallback year; a history start
    // after now leaves the loop empty.
    for (int year = utcYear(bounds.nowMs); year >= oldest; --year) {
        if (!offeredPeriods(bounds, length, year).empty())
            years.push_back(year);
    }
    return years;
}

PeriodChoice choosePeriod(const OfferBounds& bounds, PeriodLength length, std::optional<int> wantedYear,
                          std::optional<int> wantedNumber)
{
    const std::vector<int> years = offeredYears(bounds, length);
    PeriodChoice choice;
    if (wantedYear && std::find(years.begin(), years.end(), *wantedYear) != years.end())
        choice.year = *wantedYear;
    else
        choice.year = years.empty() ? utcYear(bounds.nowMs) : years.front();
    const std::vector<int> numbers = offeredPeriods(bounds, length, choice.year);
    if (wantedNumber && std::find(numbers.begin(), numbers.end(), *wantedNumber) != numbers.end())
        choice.number = *wantedNumber;
    else if (!numbers.empty())
        choice.number = numbers.back();
    return choice;
}

qint64 book1mWindowStart(qint64 nowMs, std::optional<qint64> book1mFromMs)
{
    if (book1mFromMs)
        return *book1mFromMs;
    // The -1 keeps an exact midnight in place: if now minus 30 days is midnight M, dayStart(M - 1)
    // + kDayMs is M again, while M plus five hours gives M + kDayMs.
    return dayStart(nowMs - kBook1mAssumedDays * kDayMs - 1) + kDayMs;
}

bool overlapsBook1m(const PeriodRange& period, qint64 nowMs, qint64 windowStartMs)
{
    return std::max(period.startMs, windowStartMs) < std::min(period.endMs, nowMs);
}

int book1mDaysKept(qint64 nowMs, qint64 windowStartMs)
{
    const qint64 span = nowMs - windowStartMs;
    // Rounds up, so a window of 29.5 days reads as 30.
    const qint64 days = span <= 0 ? 0 : (span + kDayMs - 1) / kDayMs;
    return int(std::max<qint64>(1, days));
}

} // namespace talvo::exports
