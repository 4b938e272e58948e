#pragma once
// The short label of a number of minutes in pane names: 5m, 1h, 4h, 1d.

#include <QString>

namespace talvo::indicators {

// Days "d" when divisible by 1440, else hours "h" when divisible by 60, else minutes "m".
QString minutesLabel(double minutes);
// The same for a text holding a number; any other text (or a number not above 0) as given.
QString minutesLabel(const QString& minutes);

} // namespace talvo::indicators
