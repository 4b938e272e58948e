/*
 * Defines the talvo.i18n logging category, on from warnings upward by default.
 */
#include "ui/i18n/I18nLog.h"

namespace talvo::i18n {

Q_LOGGING_CATEGORY(lcI18n, "talvo.i18n", QtWarningMsg)

} // namespace talvo::i18n
