#pragma once
// Labels of the time axis: how much a time "weighs" as a tick (a new year weighs more than a new
// hour), the texts of ticks and of the crosshair, and the choice of which ticks fit. The formatter
// is replaceable so that a caller can label in its own time zone.

#include "ui/drawing/canvas/TimeScale.h"

#include <QString>

#include <optional>
#include <vector>

namespace talvo::canvas {

// How much a time weighs as a tick, by the largest calendar or clock unit it starts. The values
// leave gaps so that weights compare across units (every hour mark outweighs every minute mark).
enum class TickWeight {
    None = 0,
    Second = 10,
    Minute = 20,
    Minute5 = 21,
    Minute30 = 22,
    Hour = 30,
    Hour3 = 31,
    Hour6 = 32,
    Hour12 = 33,
    Day = 50,
    Month = 60,
    Year = 70,
};

// The weight of a tick at `wallSec` following one at `previousWallSec`, both wall-clock times of
// some zone written as seconds since 1970-01-01 00:00 of that clock (an instant plus the zone's
// offset): year, month, day, then the first of 12 h, 6 h, 3 h, 1 h, 30 min, 5 min, 1 min and 1 s
// whose count differs.
TickWeight tickWeightOfWallTimes(qint64 previousWallSec, qint64 wallSec);

class TimeLabelFormatter {
public:
    virtual ~TimeLabelFormatter() = default;
    // The weight of a tick at `time` following one at `previous`.
    virtual TickWeight weight(TimeSec previous, TimeSec time) const = 0;
    virtual QString tickLabel(TimeSec time, TickWeight weight) const = 0;
    virtual QString crosshairLabel(TimeSec time) const = 0;
};

// UTC labels: year "yyyy", month "yyyy-MM", day "MM-dd", "HH:mm:ss", "HH:mm"; crosshair "yyyy-MM-dd HH:mm".
class UtcTimeLabelFormatter final : public TimeLabelFormatter {
public:
    TickWeight weight(TimeSec previous, TimeSec time) const override;
    QString tickLabel(TimeSec time, TickWeight weight) const override;
    QString crosshairLabel(TimeSec time) const override;
};

// Calendar fields of a UTC time, computed without a time zone database (fast enough per bar).
struct UtcFields {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
UtcFields utcFields(TimeSec time);

struct TimeTick {
    int index = 0;
    double x = 0;
    TimeSec time = 0;
    TickWeight weight = TickWeight::Second;

    bool operator==(const TimeTick&) const = default;
};

// The time the first point of a scale is weighed against: one average step before it (so it weighs
// like its neighbours), or none when the scale has fewer than two points.
std::optional<TimeSec> timeBeforeFirst(const TimeScale& scale);

// The visible ticks at least minSpacingPx apart, heavier ticks first; sorted by x.
std::vector<TimeTick> selectTimeTicks(const TimeScale& scale, const TimeLabelFormatter& formatter, double minSpacingPx);

} // namespace talvo::canvas
