#pragma once
// The logging category of the chart page library: "talvo.chart".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.chart.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::chart {

Q_DECLARE_LOGGING_CATEGORY(lcChart)

} // namespace talvo::chart
