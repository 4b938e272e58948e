#pragma once
// The host's start-up: single instance, URL scheme, application context, fonts, window, loop.

namespace talvo::host {

// Runs the program and returns its exit code.
int runHost(int argc, char** argv);

} // namespace talvo::host
