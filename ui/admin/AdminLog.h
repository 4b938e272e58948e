#pragma once
// The administration console's logging category (off by default); never a token or a setting's
// value in a log line.

#include <QLoggingCategory>

namespace talvo::admin {

Q_DECLARE_LOGGING_CATEGORY(lcAdmin)

} // namespace talvo::admin
