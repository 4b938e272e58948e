/*
 * Defines the account category; warnings and above are enabled by default.
 */
#include "ui/account/AccountLog.h"

namespace talvo::account {

Q_LOGGING_CATEGORY(lcAccount, "talvo.account", QtWarningMsg)

} // namespace talvo::account
