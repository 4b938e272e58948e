#pragma once
// An indicator's own time frame in minutes, as the catalog writes it, and the short minutes label
// of pane names (5m, 1h, 4h, 1d).

#include <QJsonValue>
#include <QString>

#include <optional>

namespace talvo::indicators {

// A positive finite number as is; a text of digits, optional blanks and an optional unit m, min,
// h or d (any case; minutes without one); anything else, or 0, gives none.
std::optional<double> ownPeriodMinutes(const QJsonValue& tf);
std::optional<double> ownPeriodMinutes(const QString& tf);

// Days "d" when divisible by 1440, else hours "h" when divisible by 60, else minutes "m".
QString minutesLabel(double minutes);
// The same for a text holding a number; any other text (or a number not above 0) as given.
QString minutesLabel(const QString& minutes);

} // namespace talvo::indicators
