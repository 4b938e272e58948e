/*
 * Turns times into UTC calendar fields, tick weights and label texts, and picks which time-axis
 * ticks to show. selectTimeTicks walks the visible indexes of a TimeScale and weighs each time
 * against its predecessor through the formatter. It then keeps ticks greedily from heaviest to
 * lightest, as long as every kept pair stays minSpacingPx apart. The UTC formatter's weights and
 * labels both rest on utcFields, which splits seconds into days and second of day and converts the
 * days with civilFromDays.
 */
#include "ui/drawing/canvas/TimeLabels.h"

#include <algorithm>
#include <array>

namespace talvo::canvas {

namespace {

// Rounds toward minus infinity for a positive divisor, so clock buckets stay aligned before 1970:
// floorDiv(-7, 3) gives -3 where plain division gives -2.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return value % divisor != 0 && value < 0 ? quotient - 1 : quotient;
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
void civilFromDays(qint64 days, int& year, int& month, int& day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

} // namespace

UtcFields utcFields(TimeSec time)
{
    // Floor division by a day, so a time before 1970 falls on the previous day with a non-negative
    // second of day: -1 gives day -1 and second 86399, which is 23:59:59.
    const qint64 days = time >= 0 ? time / 86400 : (time - 86399) / 86400;
    const qint64 secondOfDay = time - days * 86400;
    UtcFields fields;
    civilFromDays(days, fields.year, fields.month, fields.day);
    fields.hour = int(secondOfDay / 3600);
    fields.minute = int(secondOfDay / 60 % 60);
    fields.second = int(secondOfDay % 60);
    return fields;
}

TickWeight tickWeightOfWallTimes(qint64 previousWallSec, qint64 wallSec)
{
    const UtcFields a = utcFields(previousWallSec);
    const UtcFields b = utcFields(wallSec);
    // Calendar fields are compared first because months and years have no fixed length in seconds.
    if (a.year != b.year)
        return TickWeight::Year;
    if (a.month != b.month)
        return TickWeight::Month;
    if (a.day != b.day)
        return TickWeight::Day;
    struct Unit {
        qint64 seconds;
        TickWeight weight;
    };
    // Ordered from coarsest to finest, so the first differing bucket is the heaviest unit the
    // later time starts; each length divides a day, so buckets align with midnight. Example: 10:55
    // and 11:05 share their 12 h, 6 h and 3 h buckets but not their hour, which gives Hour.
    static constexpr std::array<Unit, 8> units{{{12 * 3600, TickWeight::Hour12},
                                                {6 * 3600, TickWeight::Hour6},
                                                {3 * 3600, TickWeight::Hour3},
                                                {3600, TickWeight::Hour},
                                                {1800, TickWeight::Minute30},
                                                {300, TickWeight::Minute5},
                                                {60, TickWeight::Minute},
                                                {1, TickWeight::Second}}};
    for (const Unit& unit : units) {
        if (floorDiv(previousWallSec, unit.seconds) != floorDiv(wallSec, unit.seconds))
            return unit.weight;
    }
    // Reached only when both times fall in the same second.
    return TickWeight::None;
}

TickWeight UtcTimeLabelFormatter::weight(TimeSec previous, TimeSec time) const
{
    return tickWeightOfWallTimes(previous, time);
}

QString UtcTimeLabelFormatter::tickLabel(TimeSec time, TickWeight weight) const
{
    const UtcFields f = utcFields(time);
    // Minute through Hour12 fall to the default and print "HH:mm"; None and Second also print
    // seconds.
    switch (weight) {
    case TickWeight::Year: return QString::number(f.year);
    case TickWeight::Month: return QString::number(f.year) + QLatin1Char('-') + twoDigits(f.month);
    case TickWeight::Day: return twoDigits(f.month) + QLatin1Char('-') + twoDigits(f.day);
    case TickWeight::None:
    case TickWeight::Second:
        return twoDigits(f.hour) + QLatin1Char(':') + twoDigits(f.minute) + QLatin1Char(':') + twoDigits(f.second);
    default: break;
    }
    return twoDigits(f.hour) + QLatin1Char(':') + twoDigits(f.minute);
}

QString UtcTimeLabelFormatter::crosshairLabel(TimeSec time) const
{
    const UtcFields f = utcFields(time);
    // The year goes through the int overload of arg and is not zero-padded.
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(f.year)
        .arg(twoDigits(f.month), twoDigits(f.day), twoDigits(f.hour), twoDigits(f.minute));
}

std::optional<TimeSec> timeBeforeFirst(const TimeScale& scale)
{
    const auto& times = scale.times();
    if (times.size() < 2)
        return std::nullopt;
    const qint64 span = times.back() - times.front();
    const qint64 steps = qint64(times.size() - 1);
    // Example: times 0, 60 and 125 give a span of 125 over 2 steps, 62 rounded up to 63, so the
    // first point is weighed against -63.
    const qint64 averageStep = span / steps + (span % steps != 0 ? 1 : 0); // rounded up
    return times.front() - averageStep;
}

std::vector<TimeTick> selectTimeTicks(const TimeScale& scale, const TimeLabelFormatter& formatter, double minSpacingPx)
{
    std::vector<TimeTick> candidates;
    const IndexSpan span = scale.visibleIndexes();
    if (span.isEmpty())
        return candidates;
    const auto& times = scale.times();
    // Only index 0 of the scale lacks a predecessor, so the extra time is needed only when the
    // span starts there.
    const std::optional<TimeSec> beforeFirst = span.first == 0 ? timeBeforeFirst(scale) : std::nullopt;
    for (int i = span.first; i <= span.last; ++i) {
        const double x = scale.indexToX(i);
        // The span carries one extra index on each side; those that fall off the plot are dropped
        // here.
        if (x < 0 || x > scale.width())
            continue;
        const TimeSec time = times[std::size_t(i)];
        // Kept only when i is 0 and timeBeforeFirst gave none, which means a scale of one point.
        TickWeight weight = TickWeight::Year; // a lone point
        if (i > 0)
            weight = formatter.weight(times[std::size_t(i - 1)], time);
        else if (beforeFirst)
            weight = formatter.weight(*beforeFirst, time);
        candidates.push_back({i, x, time, weight});
    }
    // Heaviest first; left to right within a weight.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TimeTick& a, const TimeTick& b) { return int(a.weight) > int(b.weight); });
    std::vector<TimeTick> chosen;
    std::vector<double> taken;
    // Greedy pass: taken holds the accepted x positions in ascending order, so only the nearest
    // accepted neighbour on each side needs checking. Example with minSpacingPx 50 and taken {100,
    // 300}: a tick at 180 is 80 and 120 away and is kept, while one at 320 is rejected.
    for (const TimeTick& tick : candidates) {
        const auto next = std::lower_bound(taken.begin(), taken.end(), tick.x);
        const bool roomRight = next == taken.end() || *next - tick.x >= minSpacingPx;
        const bool roomLeft = next == taken.begin() || tick.x - *(next - 1) >= minSpacingPx;
        if (roomLeft && roomRight) {
            taken.insert(next, tick.x);
            chosen.push_back(tick);
        }
    }
    // Ticks were accepted in weight order, so the result is put back into x order.
    std::sort(chosen.begin(), chosen.end(), [](const TimeTick& a, const TimeTick& b) { return a.x < b.x; });
    return chosen;
}

} // namespace talvo::canvas
