/*
 * Defines the "talvo.auth" category; messages below warning level are off by default.
 */
#include "ui/auth/AuthLog.h"

namespace talvo::auth {

Q_LOGGING_CATEGORY(lcAuth, "talvo.auth", QtWarningMsg)

} // namespace talvo::auth
