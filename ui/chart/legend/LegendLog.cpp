/*
 * Defines the legend's logging category, showing warnings and above by default.
 */
#include "ui/chart/legend/LegendLog.h"

namespace talvo::legend {

Q_LOGGING_CATEGORY(lcLegend, "talvo.chart.legend", QtWarningMsg)

} // namespace talvo::legend
