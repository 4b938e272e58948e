#pragma once
// The logging category of the common widgets and the style engine library: "talvo.widgets".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.widgets.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::widgets {

Q_DECLARE_LOGGING_CATEGORY(lcWidgets)

} // namespace talvo::widgets
