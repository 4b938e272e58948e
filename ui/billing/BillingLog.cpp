/*
 * Defines the billing logging category; only warnings and above show by default.
 */
#include "ui/billing/BillingLog.h"

namespace talvo::billing {

Q_LOGGING_CATEGORY(lcBilling, "talvo.billing", QtWarningMsg)

} // namespace talvo::billing
