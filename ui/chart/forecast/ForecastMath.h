#pragma once
// The arithmetic of the forecast and evaluation views: the evaluation step of an indicator on a
// time frame and the candles that close one, the origin a lead's direction is measured from, the
// forecast record of a lead for a closed period (value, error, whether the direction was right),
// the then-and-now rows, the per-lead error statistics and the turns of a prediction line.
// Plain functions of values; times are epoch seconds.

#include "ui/indicators/ForwardLeads.h"
#include "ui/market/MarketRecords.h"

#include <map>
#include <optional>
#include <vector>

namespace talvo::forecast {

using indicators::DrawAt;
using indicators::ForwardSpec;

// The indicator's own period P in seconds.
qint64 ownPeriodSec(const ForwardSpec& forward);
// S = max(P, T): a forecast is checked once per closed own period, and at most once per candle.
qint64 evaluationStepSec(const ForwardSpec& forward, qint64 tfSec);
// Whether the candle starting at `timeSec` closes an evaluation step: every candle when S ≤ T,
// else the candles whose end is a multiple of S (steps are aligned to the epoch).
bool closesStep(qint64 timeSec, qint64 stepSec, qint64 tfSec);
// How many own periods before its target a lead's forecast starts from: k + 1 − first (k for
// leads counted from 1, k + 1 for FREQ and HULL, whose lead 0 is made one own period back).
int originOffset(int k, const ForwardSpec& forward);

// The value at exactly `timeSec`, none when the series has no point there or it is not finite.
std::optional<double> pointAt(const market::Series& series, qint64 timeSec);

// Whether the forecast `v` got the direction from the origin `o` to the final `f` right: none when
// the origin is missing or the value did not move; a forecast that stays at the origin misses.
std::optional<bool> directionHit(std::optional<double> origin, double finalValue, std::optional<double> forecast);

struct ForecastRecord final {
    int k = 0;
    std::optional<double> value; // the forward line's value for the target
    std::optional<double> error; // value − the final value at the target
    std::optional<bool> hit;     // none when the direction is unknown
    bool operator==(const ForecastRecord&) const = default;
};

// What the arithmetic reads of one indicator: its final line, its forward lines by lead, the
// leads, where the lines are drawn and up to when the final line is final.
struct ForecastLines final {
    const market::Series* finalLine = nullptr;
    const std::map<int, market::Series>* lines = nullptr;
    std::vector<int> leads;
    ForwardSpec forward;
    DrawAt at = DrawAt::Target;
    std::optional<qint64> finalTo;
    qint64 tfSec = 60;
};

// The record of lead `k` for the target candle `timeSec` whose final value is `finalValue`.
ForecastRecord forecastRecord(const ForecastLines& input, int k, qint64 timeSec, double finalValue);

struct ThenNowRow final {
    qint64 time = 0;
    double finalValue = 0;
    std::vector<ForecastRecord> records; // one per lead, in the order of the leads
    bool operator==(const ThenNowRow&) const = default;
};

// Up to `count` closed periods, newest first: the final line's points at or before the final time
// that close an evaluation step. None without a final line or a final time.
std::vector<ThenNowRow> thenNowRows(const ForecastLines& input, int count);

struct LeadStats final {
    int k = 0;
    std::optional<double> mae;  // none when no period had an error
    int n = 0;                  // periods with an error
    int dir = 0;                // periods whose direction is known
    int hits = 0;               // of those, the right ones
    std::optional<double> rate; // hits / dir; none when dir is 0
    bool operator==(const LeadStats&) const = default;
};

// Per lead, over every closed period of the final line at or before the final time.
std::vector<LeadStats> leadStatistics(const ForecastLines& input);

struct Turn final {
    qint64 time = 0;
    double value = 0;
    int dir = 0; // +1 the line turns up (a bottom), −1 it turns down (a top)
    bool operator==(const Turn&) const = default;
};

inline constexpr int kMaxTurns = 2;

// The first two turns of a line: where a move ends and the next non-zero move goes the other
// way; steps without a change are ignored.
std::vector<Turn> turnsOf(const market::Series& line);

} // namespace talvo::forecast
