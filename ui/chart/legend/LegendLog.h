#pragma once
// The logging category of the chart legend library: "talvo.chart.legend".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.chart.legend.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::legend {

Q_DECLARE_LOGGING_CATEGORY(lcLegend)

} // namespace talvo::legend
