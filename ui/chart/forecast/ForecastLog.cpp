/*
 * Defines the category declared in the header, with warnings as the lowest level shown by default.
 */
#include "ui/chart/forecast/ForecastLog.h"

namespace talvo::forecast {

Q_LOGGING_CATEGORY(lcForecast, "talvo.chart.forecast", QtWarningMsg)

} // namespace talvo::forecast
