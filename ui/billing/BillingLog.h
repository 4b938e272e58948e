#pragma once
// The billing library's logging category (off by default).

#include <QLoggingCategory>

namespace talvo::billing {
Q_DECLARE_LOGGING_CATEGORY(lcBilling)
}
