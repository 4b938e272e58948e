#pragma once
// The exchange-time row under the time axis, shown while the instrument's exchange keeps another
// zone than the user's: the axis marks relabelled in the exchange's zone, the zone's name and
// offset at the right end, and the crosshair time in that zone.

#include "ui/drawing/canvas/TimeLabels.h"

#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace talvo::view {

// The exchange zone to show: the instrument's zone when it is usable and differs from the user's.
std::optional<QString> exchangeZoneToShow(const QString& instrumentZone, const QString& userZone);

// The city of the zone name (blanks for underscores), a blank and its offset at `nowMs` ("New York UTC−5").
QString exchangeZoneLabel(const QString& exchangeZone, qint64 nowMs);

struct ExchangeRowLabel {
    int x = 0;
    QString text;

    bool operator==(const ExchangeRowLabel&) const = default;
};

// Everything the row shows but the cursor; it is redrawn only when this changes.
struct ExchangeRow {
    int plotWidth = 0;
    QString zoneLabel;
    std::vector<ExchangeRowLabel> labels;

    bool operator==(const ExchangeRow&) const = default;
};

// A label at round(x) for each mark inside the plot: "HH:mm" for time marks; for year, month and
// day marks the level's label when the exchange's clock shows midnight, else "MM-DD HH:mm".
ExchangeRow exchangeRow(const std::vector<canvas::TimeTick>& marks, int plotWidth, const QString& exchangeZone,
                        qint64 nowMs);

// The crosshair's time on the exchange's clock ("YYYY-MM-DD HH:mm"); none without a crosshair time
// or outside the plot.
std::optional<QString> exchangeCursorText(std::optional<canvas::TimeSec> time, double x, int plotWidth,
                                          const QString& exchangeZone);

} // namespace talvo::view
