#pragma once
// The logging category of the export card ("talvo.exports"), off by default.

#include <QLoggingCategory>

namespace talvo::exports {
Q_DECLARE_LOGGING_CATEGORY(lcExports)
}
