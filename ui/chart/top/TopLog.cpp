/*
 * Defines the top bar's logging category, enabled from warnings up by default.
 */
#include "ui/chart/top/TopLog.h"

namespace talvo::top {

Q_LOGGING_CATEGORY(lcTop, "talvo.chart.top", QtWarningMsg)

} // namespace talvo::top
