#pragma once
// The logging category of the chart page's top bar library: "talvo.chart.top".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.chart.top.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::top {

Q_DECLARE_LOGGING_CATEGORY(lcTop)

} // namespace talvo::top
