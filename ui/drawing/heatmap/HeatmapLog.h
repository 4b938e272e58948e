#pragma once
// The logging category of the order-book heatmap drawing library: "talvo.drawing.heatmap".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.drawing.heatmap.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::heatmap {

Q_DECLARE_LOGGING_CATEGORY(lcHeatmap)

} // namespace talvo::heatmap
