/*
 * Turns epoch milliseconds into replay positions. replayLimits builds the ReplayLimits that
 * replayMarks, seekTarget, stepTarget and playStartMinute all clamp against, so a caller needs
 * fresh limits before asking any of them. replayMarks turns a market coverage into spans placed as
 * fractions of the timeline. The remaining functions are plain arithmetic for playback speed,
 * held-step timing and how many future bars are asked for.
 */
#include "ui/chart/replay/ReplayMath.h"

#include <algorithm>
#include <cmath>

namespace talvo::replay {

qint64 ReplayLimits::clamp(qint64 atMs) const
{
    // The upper bound is raised to earliest so that std::clamp's low-not-above-high rule holds; on
    // an empty timeline every time clamps to earliest.
    return std::clamp(atMs, earliest, std::max(earliest, liveMinute));
}

double ReplayLimits::fraction(qint64 atMs) const
{
    // Returning 0 here avoids dividing by a zero or negative span.
    if (timelineEmpty())
        return 0;
    return std::clamp(double(atMs - earliest) / double(liveMinute - earliest), 0.0, 1.0);
}

qint64 minuteStart(qint64 atMs)
{
    return market::periodStartMs(market::TimeFrame::M1, atMs);
}

ReplayLimits replayLimits(qint64 nowMs, market::TimeFrame tf, qint64 historyFromMs, std::optional<int> historyDays)
{
    const qint64 period = market::periodMs(tf);
    ReplayLimits limits;
    limits.liveMinute = minuteStart(nowMs);
    qint64 start = historyFromMs;
    // Without historyDays only historyFromMs bounds the start; with it, the later of the two wins.
    if (historyDays)
        start = std::max(start, limits.liveMinute - qint64(*historyDays) * market::kDayMs);
    limits.earliest = start + kLeadPeriods * period;
    // Example: a 5-minute period with the live minute 17 minutes after earliest gives 3 whole
    // periods, so lastPosition is earliest plus 15 minutes; a negative gap gives 0 periods, so
    // lastPosition equals earliest.
    const qint64 periods = std::max<qint64>(0, market::floorDiv(limits.liveMinute - limits.earliest, period));
    limits.lastPosition = limits.earliest + periods * period;
    return limits;
}

std::optional<ReplayMarks> replayMarks(const market::Coverage& coverage, const ReplayLimits& limits, qint64 nowMs)
{
    if (!coverage.bMs || *coverage.bMs <= limits.earliest || limits.timelineEmpty())
        return std::nullopt;
    const auto span = [&limits](qint64 from, qint64 to, std::optional<qint64> expiresAt = std::nullopt) {
        return MarkSpan{from, to, limits.fraction(from), limits.fraction(to), expiresAt};
    };
    // The database boundary is capped at the live minute, so the db span is never reversed.
    const qint64 top = std::min(*coverage.bMs, limits.liveMinute);
    ReplayMarks marks;
    marks.db = span(top, limits.liveMinute);
    for (const market::LoadedSpan& loaded : coverage.loaded) {
        // Expired loaded spans are not marked; the rest are clipped to earliest … top and dropped
        // if clipping leaves nothing.
        if (loaded.expiresAt <= nowMs)
            continue;
        const qint64 from = std::max(loaded.from, limits.earliest);
        const qint64 to = std::min(loaded.to, top);
        if (from < to)
            marks.loaded.push_back(span(from, to, loaded.expiresAt));
    }
    for (const market::MsSpan& gap : market::archiveOnlyGaps(coverage, nowMs, limits.earliest, top))
        marks.archive.push_back(span(gap.from, gap.to));
    qint64 edge = top;
    const std::vector<market::MsSpan> usable = market::usableSpans(coverage, nowMs);
    // Going from the last usable span back, a span that starts before the edge and reaches it
    // pulls the edge back to its start; a span ending before the edge leaves it alone.
    for (auto it = usable.rbegin(); it != usable.rend(); ++it) {
        if (it->from < edge && it->to >= edge)
            edge = it->from;
    }
    marks.edge = std::max(edge, limits.earliest);
    marks.edgeFraction = limits.fraction(marks.edge);
    return marks;
}

namespace {

bool nearNow(qint64 minuteMs, qint64 nowMs)
{
    // Example: with now at 10:05:30, the minute 10:04 is at or after 10:03:30, so it counts as
    // near.
    return minuteMs >= nowMs - kLiveNearMs;
}

} // namespace

std::optional<qint64> seekTarget(qint64 atMs, bool forced, qint64 nowMs, const ReplayLimits& limits)
{
    const qint64 minute = minuteStart(atMs);
    // A forced seek, such as a drag, skips the near-now test and can land in the last two minutes.
    if (!forced && nearNow(minute, nowMs))
        return std::nullopt;
    return std::max(minute, limits.earliest);
}

std::optional<qint64> stepTarget(std::optional<qint64> replayMinute, std::optional<qint64> newestBarStart,
                                 int direction, int candles, market::TimeFrame tf, qint64 nowMs,
                                 const ReplayLimits& limits)
{
    const qint64 period = market::periodMs(tf);
    qint64 start = limits.liveMinute;
    if (replayMinute)
        start = *replayMinute;
    else if (newestBarStart)
        start = std::min(limits.liveMinute, *newestBarStart + period - kMinuteMs);
    const qint64 target = limits.clamp(start + qint64(direction) * candles * period);
    if (direction > 0 && (nearNow(target, nowMs) || target >= limits.lastPosition))
        return std::nullopt;
    // Rounds down to a minute, because earliest need not be minute-aligned.
    return minuteStart(target);
}

qint64 playStartMinute(market::TimeFrame tf, const ReplayLimits& limits)
{
    return std::max(limits.earliest, minuteStart(limits.liveMinute - kPlayBackPeriods * market::periodMs(tf)));
}

PlaySpeed playSpeed(int speed)
{
    // Example: speed 5 gives ceil(2.5) = 3 candles every 600 ms. Speed 1 gives 1 candle every 1000
    // ms. Speed 2 gives 1 candle every 500 ms, because the interval never drops below 500 ms.
    const int perSecond = std::max(1, speed);
    const int candles = std::max(1, int(std::ceil(perSecond * 500.0 / 1000.0)));
    return PlaySpeed{candles, std::max<qint64>(500, qint64(candles) * 1000 / perSecond)};
}

qint64 holdRepeatDelayMs(int repeat)
{
    return repeat <= 1 ? 400 : 250;
}

int holdRepeatCandles(int candles, int repeat)
{
    // Repeats 1–8 step 1×, 9–16 step 2×, 17–24 step 4× and 25 on step 8×.
    const int doublings = std::clamp((repeat - 1) / 8, 0, 3);
    return candles * std::min(8, 1 << doublings);
}

int playFutureLength(std::optional<double> viewFutureBars, market::TimeFrame tf)
{
    const int fallback = market::defaultPredictionLength(tf);
    if (!viewFutureBars || !std::isfinite(*viewFutureBars))
        return fallback;
    // Example: 3.2 view bars give ceil 4 + 2 = 6. A negative count clamps up to 1.
    const double wanted = std::ceil(*viewFutureBars) + 2;
    return int(std::clamp(wanted, 1.0, double(std::max(1, fallback))));
}

} // namespace talvo::replay
