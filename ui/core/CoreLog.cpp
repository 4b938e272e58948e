/*
 * Defines the core services' logging category, enabled from warnings up by default.
 */
#include "ui/core/CoreLog.h"

namespace talvo::core {

Q_LOGGING_CATEGORY(lcCore, "talvo.core", QtWarningMsg)

} // namespace talvo::core
