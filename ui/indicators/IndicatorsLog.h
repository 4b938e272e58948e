#pragma once
// The logging category of the indicator catalog model and chart settings library: "talvo.indicators".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.indicators.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::indicators {

Q_DECLARE_LOGGING_CATEGORY(lcIndicators)

} // namespace talvo::indicators
