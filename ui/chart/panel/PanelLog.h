#pragma once
// The logging category of the chart page's indicator panel library: "talvo.chart.panel".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.chart.panel.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::panel {

Q_DECLARE_LOGGING_CATEGORY(lcPanel)

} // namespace talvo::panel
