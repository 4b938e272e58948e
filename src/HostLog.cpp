/*
 * Defines the talvo.host category; its messages below warning level are off by default.
 */
#include "src/HostLog.h"

namespace talvo::host {

Q_LOGGING_CATEGORY(lcHost, "talvo.host", QtWarningMsg)

} // namespace talvo::host
