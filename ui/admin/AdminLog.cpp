/*
 * Defines lcAdmin as "talvo.admin"; only warnings and above are enabled by default.
 */
#include "ui/admin/AdminLog.h"

namespace talvo::admin {

Q_LOGGING_CATEGORY(lcAdmin, "talvo.admin", QtWarningMsg)

} // namespace talvo::admin
