#pragma once
// The developer page's logging category (off by default); never a key, a secret or a code in a
// log line.

#include <QLoggingCategory>

namespace talvo::developer {

Q_DECLARE_LOGGING_CATEGORY(lcDeveloper)

} // namespace talvo::developer
