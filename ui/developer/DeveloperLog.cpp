/*
 * Defines the developer category; messages of warning level and above are enabled by default.
 */
#include "ui/developer/DeveloperLog.h"

namespace talvo::developer {

Q_LOGGING_CATEGORY(lcDeveloper, "talvo.developer", QtWarningMsg)

} // namespace talvo::developer
