#pragma once
// The logging category of the forecast and evaluation views: "talvo.chart.forecast".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.chart.forecast.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::forecast {

Q_DECLARE_LOGGING_CATEGORY(lcForecast)

} // namespace talvo::forecast
