#pragma once
// The logging category of the localisation (catalogs and formatting) library: "talvo.i18n".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.i18n.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::i18n {

Q_DECLARE_LOGGING_CATEGORY(lcI18n)

} // namespace talvo::i18n
