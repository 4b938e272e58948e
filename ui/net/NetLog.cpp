/*
 * Defines the "talvo.net" category; messages below warning level stay off by default.
 */
#include "ui/net/NetLog.h"

namespace talvo::net {

Q_LOGGING_CATEGORY(lcNet, "talvo.net", QtWarningMsg)

} // namespace talvo::net
