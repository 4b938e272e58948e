#pragma once
// The logging category of the desktop host (start-up, window, credential store) library:
// "talvo.host". Debug and info lines are off unless turned on, as with
// QT_LOGGING_RULES="talvo.host.debug=true"; warnings always show.

#include <QLoggingCategory>

namespace talvo::host {

Q_DECLARE_LOGGING_CATEGORY(lcHost)

} // namespace talvo::host
