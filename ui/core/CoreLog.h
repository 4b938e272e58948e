#pragma once
// The logging category of the process-wide services (timers, local store, network status) library: "talvo.core".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.core.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::core {

Q_DECLARE_LOGGING_CATEGORY(lcCore)

} // namespace talvo::core
