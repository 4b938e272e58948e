#pragma once
// The logging category of the sign-in screens library: "talvo.auth".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.auth.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::auth {

Q_DECLARE_LOGGING_CATEGORY(lcAuth)

} // namespace talvo::auth
