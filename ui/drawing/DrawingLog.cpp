/*
 * Defines the drawing category, with warnings as its default threshold.
 */
#include "ui/drawing/DrawingLog.h"

namespace talvo::drawing {

Q_LOGGING_CATEGORY(lcDrawing, "talvo.drawing", QtWarningMsg)

} // namespace talvo::drawing
