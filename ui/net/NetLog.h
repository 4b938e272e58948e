#pragma once
// The logging category of the request pipeline library, "talvo.net": one debug line per request
// (RequestLog.h). Its debug and info lines are off unless turned on, as with
// QT_LOGGING_RULES="talvo.net.debug=true"; warnings always show.

#include <QLoggingCategory>

namespace talvo::net {

Q_DECLARE_LOGGING_CATEGORY(lcNet)

} // namespace talvo::net
