#pragma once
// The time axis in a time zone: tick weights from the zone's wall clock (a new day starts at local
// midnight, hour marks fall on local hours) and the tick and crosshair labels in that zone.

#include "ui/drawing/canvas/TimeLabels.h"

#include <QHash>
#include <QString>
#include <QTimeZone>

#include <span>
#include <vector>

namespace talvo::view {

// A zone's offsets from UTC, cached per UTC hour: the axis weighs every visible point.
class ZoneOffsets final {
public:
    explicit ZoneOffsets(const QTimeZone& zone);

    const QTimeZone& zone() const { return m_zone; }
    // The zone's offset (seconds, east positive) during the UTC hour that holds `utcSec`.
    qint64 offsetSecAt(canvas::TimeSec utcSec) const;
    // The wall-clock time of the instant, in seconds since 1970-01-01 00:00 of that clock.
    qint64 wallSecAt(canvas::TimeSec utcSec) const { return utcSec + offsetSecAt(utcSec); }

private:
    QTimeZone m_zone;
    // Filled lazily from const lookups; the axis is only ever drawn on the interface thread.
    mutable QHash<qint64, qint64> m_offsetByHour;
};

canvas::TickWeight zoneTickWeight(const ZoneOffsets& offsets, canvas::TimeSec previous, canvas::TimeSec time);

// Weights of the points of a series from `fromIndex` on: each against the point before it; the
// first point of a longer series against a point one average step (rounded up) earlier.
std::vector<canvas::TickWeight> zoneTickWeights(const ZoneOffsets& offsets, std::span<const canvas::TimeSec> times,
                                                int fromIndex);

// Tick weights and labels in the user's zone (UTC when the name is unusable): ticks "YYYY",
// "YYYY-MM", "MM-DD" or "HH:mm" by weight; the crosshair "YYYY-MM-DD HH:mm".
class ZoneTimeLabels final : public canvas::TimeLabelFormatter {
public:
    explicit ZoneTimeLabels(const QString& ianaName);

    const QString& zoneName() const { return m_zoneName; }
    canvas::TickWeight weight(canvas::TimeSec previous, canvas::TimeSec time) const override;
    QString tickLabel(canvas::TimeSec time, canvas::TickWeight weight) const override;
    QString crosshairLabel(canvas::TimeSec time) const override;

private:
    QString m_zoneName;
    ZoneOffsets m_offsets;
};

} // namespace talvo::view
