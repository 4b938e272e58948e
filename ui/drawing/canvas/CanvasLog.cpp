/*
 * Defines the canvas logging category, with messages below warning level off by default.
 */
#include "ui/drawing/canvas/CanvasLog.h"

namespace talvo::canvas {

Q_LOGGING_CATEGORY(lcCanvas, "talvo.drawing.canvas", QtWarningMsg)

} // namespace talvo::canvas
