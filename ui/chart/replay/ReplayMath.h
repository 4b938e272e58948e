#pragma once
// The arithmetic of a replay: the span a replay may cover (ReplayLimits), the timeline's marks of
// what replays at once and what needs the archive (ReplayMarks), where a seek, a step, the start
// of playback and a held step land, and the playback speeds. All times are epoch milliseconds;
// a target of none means live.

#include "ui/market/Coverage.h"
#include "ui/market/TimeFrame.h"

#include <array>
#include <optional>
#include <vector>

namespace talvo::replay {

inline constexpr qint64 kMinuteMs = 60'000;
// A seek or forward step this close to now goes back to live.
inline constexpr qint64 kLiveNearMs = 120'000;
// The earliest replay minute lies this many periods after the start of the replayable history.
inline constexpr int kLeadPeriods = 60;
// Playback started from live begins this many periods back.
inline constexpr int kPlayBackPeriods = 40;
inline constexpr std::array<int, 4> kSpeeds{1, 2, 5, 10};

struct ReplayLimits final {
    qint64 liveMinute = 0;
    qint64 earliest = 0;
    qint64 lastPosition = 0; // the earliest minute plus whole periods, not past the live minute

    // No timeline when the earliest minute is not before the live minute.
    bool timelineEmpty() const { return earliest >= liveMinute; }
    qint64 clamp(qint64 atMs) const;
    // The share of the timeline from the earliest to the live minute at `atMs`, within 0 … 1.
    double fraction(qint64 atMs) const;
};

ReplayLimits replayLimits(qint64 nowMs, market::TimeFrame tf, qint64 historyFromMs, std::optional<int> historyDays);

qint64 minuteStart(qint64 atMs);

struct MarkSpan final {
    qint64 from = 0;
    qint64 to = 0;
    double left = 0;
    double right = 0;
    std::optional<qint64> expiresAt; // loaded spans
};

struct ReplayMarks final {
    MarkSpan db;
    std::vector<MarkSpan> loaded;
    std::vector<MarkSpan> archive;
    qint64 edge = 0; // the oldest minute from which a replay needs no archive load
    double edgeFraction = 0;
};

// None when the coverage has no database boundary, the boundary is at or before the earliest
// minute, or the timeline is empty.
std::optional<ReplayMarks> replayMarks(const market::Coverage& coverage, const ReplayLimits& limits, qint64 nowMs);

// The replay minute a seek to `atMs` gives; none (live) for a minute of the last two minutes unless forced.
std::optional<qint64> seekTarget(qint64 atMs, bool forced, qint64 nowMs, const ReplayLimits& limits);

// The replay minute a step of `candles` in `direction` (-1 or +1) gives, from the replay minute or,
// live, from the earlier of the live minute and the newest bar's last minute; none (live) when a
// forward step reaches the last two minutes or the timeline's end.
std::optional<qint64> stepTarget(std::optional<qint64> replayMinute, std::optional<qint64> newestBarStart,
                                 int direction, int candles, market::TimeFrame tf, qint64 nowMs,
                                 const ReplayLimits& limits);

// Where playback started from live begins.
qint64 playStartMinute(market::TimeFrame tf, const ReplayLimits& limits);

struct PlaySpeed final {
    int candles = 1;
    qint64 everyMs = 1000;
    bool operator==(const PlaySpeed&) const = default;
};
// `speed` in candles per second.
PlaySpeed playSpeed(int speed);

// Repeat `repeat` (1 for the first) of a held step: its delay after the previous one and its candles.
qint64 holdRepeatDelayMs(int repeat);
int holdRepeatCandles(int candles, int repeat);

// The future bars asked while playing: the view's future bars rounded up plus 2, within 1 and the
// time frame's default prediction length (the default when the view gives no finite number).
int playFutureLength(std::optional<double> viewFutureBars, market::TimeFrame tf);

} // namespace talvo::replay
