/*
 * Defines the widgets logging category; only warnings and above show by default.
 */
#include "ui/widgets/WidgetsLog.h"

namespace talvo::widgets {

Q_LOGGING_CATEGORY(lcWidgets, "talvo.widgets", QtWarningMsg)

} // namespace talvo::widgets
