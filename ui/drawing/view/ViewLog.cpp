/*
 * Warnings and above show by default; debug and info are off.
 */
#include "ui/drawing/view/ViewLog.h"

namespace talvo::view {

Q_LOGGING_CATEGORY(lcView, "talvo.drawing.view", QtWarningMsg)

} // namespace talvo::view
