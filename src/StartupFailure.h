#pragma once
// The messages with which start-up ends the process, how they reach the user (standard error,
// and a message box where there is a display: the Windows program has no console), and the guard
// that turns a missing display into one clear sentence instead of an abort.

#include <QString>

#include <memory>

class QMessageBox;

namespace talvo::host {

inline constexpr char kThreadCreationFailure[] = "unable to create thread with 8MiB stack";
inline constexpr char kCouldNotStart[] = "the TALVO client could not start";
inline constexpr char kNoDisplay[] =
    "TALVO could not open a window: no graphical display or Qt platform plugin is available "
    "(on a machine without a display, run it under Xvfb, for example: xvfb-run -a ./talvo).";

QString contextCreationFailure(const QString& reason);

// "the TALVO client could not start: <error>"
QString couldNotStart(const QString& error);

// Whether a window can be seen on the platform the application runs on (not the offscreen or
// minimal platforms of tests and servers).
bool canShowWindows(const QString& platformName);

// The message box that tells the user why the program ends.
std::unique_ptr<QMessageBox> startupFailureBox(const QString& title, const QString& message);

// Writes `message` to standard error and, where windows can be seen, shows it in a message box
// until the user closes it. Needs the application object.
void reportStartupFailure(const QString& title, const QString& message);

// While installed, a fatal message from the GUI platform layer prints kNoDisplay and ends the
// process with exit code 1 instead of aborting.
void installPlatformFailureGuard();
void removePlatformFailureGuard();

} // namespace talvo::host
