/*
 * Defines the category declared in the header, with warning as its lowest level shown by default.
 */
#include "ui/linking/LinkingLog.h"

namespace talvo::linking {

Q_LOGGING_CATEGORY(lcLinking, "talvo.linking", QtWarningMsg)

} // namespace talvo::linking
