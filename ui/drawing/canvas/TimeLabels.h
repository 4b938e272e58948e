#pragma once
// Labels of the time axis: how much a time "weighs" as a tick (a new year weighs more than a new
// hour), the texts of ticks and of the crosshair, and the choice of which ticks fit. The formatter
// is replaceable so that a caller can label in its own time zone.

#include "ui/drawing/canvas/TimeScale.h"

#include <QString>

#include <vector>

namespace talvo::canvas {

enum class TickWeight { Second = 1, Minute, Hour, Day, Month, Year };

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
};

// The visible ticks at least minSpacingPx apart, heavier ticks first; sorted by x.
std::vector<TimeTick> selectTimeTicks(const TimeScale& scale, const TimeLabelFormatter& formatter, double minSpacingPx);

} // namespace talvo::canvas
