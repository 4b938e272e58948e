/*
 * Defines the chart category; only warnings and worse show by default.
 */
#include "ui/chart/ChartLog.h"

namespace talvo::chart {

Q_LOGGING_CATEGORY(lcChart, "talvo.chart", QtWarningMsg)

} // namespace talvo::chart
