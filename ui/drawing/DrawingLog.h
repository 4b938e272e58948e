#pragma once
// The logging category of the chart controller library: "talvo.drawing".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.drawing.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::drawing {

Q_DECLARE_LOGGING_CATEGORY(lcDrawing)

} // namespace talvo::drawing
