/*
 * Defines the single category instance that the header's declaration refers to.
 */
#include "ui/frame/FrameLog.h"

namespace talvo::frame {

Q_LOGGING_CATEGORY(lcFrame, "talvo.frame", QtWarningMsg)

} // namespace talvo::frame
