#pragma once
// The account pages' logging category (off by default); never an address, a token or a code in a
// log line.

#include <QLoggingCategory>

namespace talvo::account {

Q_DECLARE_LOGGING_CATEGORY(lcAccount)

} // namespace talvo::account
