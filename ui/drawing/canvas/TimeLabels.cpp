#include "ui/drawing/canvas/TimeLabels.h"

#include <algorithm>
#include <array>

namespace talvo::canvas {

namespace {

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
    const qint64 days = time >= 0 ? time / 86400 : (time - 86399) / 86400;
    const qint64 secondOfDay = time - days * 86400;
    UtcFields fields;
    civilFromDays(days, fields.year, fields.month, fields.day);
    fields.hour = int(secondOfDay / 3600);
    fields.minute = int(secondOfDay / 60 % 60);
    fields.second = int(secondOfDay % 60);
    return fields;
}

TickWeight UtcTimeLabelFormatter::weight(TimeSec previous, TimeSec time) const
{
    const UtcFields a = utcFields(previous);
    const UtcFields b = utcFields(time);
    if (a.year != b.year)
        return TickWeight::Year;
    if (a.month != b.month)
        return TickWeight::Month;
    if (a.day != b.day)
        return TickWeight::Day;
    if (a.hour != b.hour)
        return TickWeight::Hour;
    if (a.minute != b.minute)
        return TickWeight::Minute;
    return TickWeight::Second;
}

QString UtcTimeLabelFormatter::tickLabel(TimeSec time, TickWeight weight) const
{
    const UtcFields f = utcFields(time);
    switch (weight) {
    case TickWeight::Year: return QString::number(f.year);
    case TickWeight::Month: return QString::number(f.year) + QLatin1Char('-') + twoDigits(f.month);
    case TickWeight::Day: return twoDigits(f.month) + QLatin1Char('-') + twoDigits(f.day);
    case TickWeight::Second:
        return twoDigits(f.hour) + QLatin1Char(':') + twoDigits(f.minute) + QLatin1Char(':') + twoDigits(f.second);
    case TickWeight::Hour:
    case TickWeight::Minute: break;
    }
    return twoDigits(f.hour) + QLatin1Char(':') + twoDigits(f.minute);
}

QString UtcTimeLabelFormatter::crosshairLabel(TimeSec time) const
{
    const UtcFields f = utcFields(time);
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(f.year)
        .arg(twoDigits(f.month), twoDigits(f.day), twoDigits(f.hour), twoDigits(f.minute));
}

std::vector<TimeTick> selectTimeTicks(const TimeScale& scale, const TimeLabelFormatter& formatter, double minSpacingPx)
{
    std::vector<TimeTick> chosen;
    const IndexSpan span = scale.visibleIndexes();
    if (span.isEmpty())
        return chosen;
    const auto& times = scale.times();
    // Candidates grouped by weight, heaviest first.
    std::array<std::vector<TimeTick>, 7> byWeight;
    for (int i = span.first; i <= span.last; ++i) {
        const double x = scale.indexToX(i);
        if (x < 0 || x > scale.width())
            continue;
        const TimeSec time = times[std::size_t(i)];
        const TickWeight weight = i == 0 ? TickWeight::Year : formatter.weight(times[std::size_t(i - 1)], time);
        byWeight[std::size_t(weight)].push_back({i, x, time, weight});
    }
    std::vector<double> taken;
    for (int w = int(TickWeight::Year); w >= int(TickWeight::Second); --w) {
        for (const TimeTick& tick : byWeight[std::size_t(w)]) {
            const auto next = std::lower_bound(taken.begin(), taken.end(), tick.x);
            const bool roomRight = next == taken.end() || *next - tick.x >= minSpacingPx;
            const bool roomLeft = next == taken.begin() || tick.x - *(next - 1) >= minSpacingPx;
            if (roomLeft && roomRight) {
                taken.insert(next, tick.x);
                chosen.push_back(tick);
            }
        }
    }
    std::sort(chosen.begin(), chosen.end(), [](const TimeTick& a, const TimeTick& b) { return a.x < b.x; });
    return chosen;
}

} // namespace talvo::canvas
