#pragma once
// The logging category of the chart status line library: "talvo.chart.status".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.chart.status.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::status {

Q_DECLARE_LOGGING_CATEGORY(lcStatus)

} // namespace talvo::status
