#pragma once
// The logging category of the chart view fitting and zoom library: "talvo.drawing.view".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.drawing.view.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::view {

Q_DECLARE_LOGGING_CATEGORY(lcView)

} // namespace talvo::view
