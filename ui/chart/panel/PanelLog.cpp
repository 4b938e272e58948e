/*
 * Defines the panel's logging category, enabled from warnings upward.
 */
#include "ui/chart/panel/PanelLog.h"

namespace talvo::panel {

Q_LOGGING_CATEGORY(lcPanel, "talvo.chart.panel", QtWarningMsg)

} // namespace talvo::panel
