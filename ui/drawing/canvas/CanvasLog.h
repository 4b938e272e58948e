#pragma once
// The logging category of the generic chart canvas library: "talvo.drawing.canvas".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.drawing.canvas.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::canvas {

Q_DECLARE_LOGGING_CATEGORY(lcCanvas)

} // namespace talvo::canvas
