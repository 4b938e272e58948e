/*
 * Maps each time frame to its minutes, period length and wire text, parses the texts back, and
 * aligns epoch-millisecond times to UTC period starts with floor division, so times before 1970
 * land on the earlier boundary.
 */
#include "ui/market/TimeFrame.h"

namespace talvo::market {

int minutesOf(TimeFrame tf)
{
    switch (tf) {
    case TimeFrame::M1: return 1;
    case TimeFrame::M5: return 5;
    case TimeFrame::M15: return 15;
    case TimeFrame::M30: return 30;
    case TimeFrame::H1: return 60;
    case TimeFrame::H4: return 240;
    case TimeFrame::H12: return 720;
    case TimeFrame::D1: return 1440;
    }
    return 1;
}

qint64 periodMs(TimeFrame tf)
{
    return qint64(minutesOf(tf)) * 60'000;
}

QString timeFrameText(TimeFrame tf)
{
    switch (tf) {
    case TimeFrame::M1: return QStringLiteral("1m");
    case TimeFrame::M5: return QStringLiteral("5m");
    case TimeFrame::M15: return QStringLiteral("15m");
    case TimeFrame::M30: return QStringLiteral("30m");
    case TimeFrame::H1: return QStringLiteral("1h");
    case TimeFrame::H4: return QStringLiteral("4h");
    case TimeFrame::H12: return QStringLiteral("12h");
    case TimeFrame::D1: return QStringLiteral("1d");
    }
    return QStringLiteral("1m");
}

std::optional<TimeFrame> timeFrameFromText(const QString& text)
{
    for (const TimeFrame tf : kTimeFrames) {
        if (timeFrameText(tf) == text)
            return tf;
    }
    return std::nullopt;
}

TimeFrame timeFrameOr(const QString& text, TimeFrame fallback)
{
    return timeFrameFromText(text).value_or(fallback);
}

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    // C++ division truncates toward zero, so when there is a remainder and the signs differ, one
    // is subtracted to floor: -1500 / 1000 gives -1 with remainder -500, so the result is -2.
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

qint64 secondsFromMs(qint64 ms)
{
    return floorDiv(ms, 1000);
}

qint64 periodStartMs(TimeFrame tf, qint64 atMs)
{
    const qint64 period = periodMs(tf);
    return floorDiv(atMs, period) * period;
}

int defaultPredictionLength(TimeFrame tf)
{
    const int minutes = minutesOf(tf);
    // Ceiling of 960 minutes over the frame's minutes: M1 gives 960, capped to 240; H12 gives (960
    // + 719) / 720 = 2; D1 gives 1.
    const int candles = (960 + minutes - 1) / minutes;
    return candles < 240 ? candles : 240;
}

} // namespace talvo::market
