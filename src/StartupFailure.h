#pragma once
// The messages with which start-up ends the process, and the guard that turns a missing
// display into one clear sentence instead of an abort.

#include <QString>

namespace talvo::host {

inline constexpr char kThreadCreationFailure[] = "unable to create thread with 8MiB stack";
inline constexpr char kCouldNotStart[] = "the TALVO client could not start";
inline constexpr char kNoDisplay[] =
    "TALVO could not open a window: no graphical display or Qt platform plugin is available "
    "(on a machine without a display, run it under Xvfb, for example: xvfb-run -a ./talvo).";

QString contextCreationFailure(const QString& reason);

// "the TALVO client could not start: <error>"
QString couldNotStart(const QString& error);

// While installed, a fatal message from the GUI platform layer prints kNoDisplay and ends the
// process with exit code 1 instead of aborting.
void installPlatformFailureGuard();
void removePlatformFailureGuard();

} // namespace talvo::host
