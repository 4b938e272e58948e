#pragma once
// The logging category of the application frame (routes, shell, links) library: "talvo.frame".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.frame.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::frame {

Q_DECLARE_LOGGING_CATEGORY(lcFrame)

} // namespace talvo::frame
