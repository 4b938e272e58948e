/*
 * Defines lcStatus; below-warning messages stay off by default.
 */
#include "ui/chart/status/StatusLog.h"

namespace talvo::status {

Q_LOGGING_CATEGORY(lcStatus, "talvo.chart.status", QtWarningMsg)

} // namespace talvo::status
