/*
 * Defines the category declared in the header, with warning as its lowest level shown by default.
 */
#include "ui/indicators/IndicatorsLog.h"

namespace talvo::indicators {

Q_LOGGING_CATEGORY(lcIndicators, "talvo.indicators", QtWarningMsg)

} // namespace talvo::indicators
