#pragma once
// Registers the program as the current user's handler of its URL scheme, so that sign-in
// links from the browser or mail program start it (or reach the running copy).

#include <QString>

namespace talvo::host {

// The desktop entry (freedesktop.org) that opens links of `scheme` with `programPath`.
QString desktopEntryText(const QString& productName, const QString& programPath, const QString& scheme);

// `mimeappsText` (a mimeapps.list) with `desktopFileName` as the default handler of the scheme;
// every other line is kept as it was.
QString withSchemeHandler(const QString& mimeappsText, const QString& scheme, const QString& desktopFileName);

// Writes what is missing or out of date for the current user; failures are ignored, since
// the program works without the registration.
void registerUrlScheme(const QString& productName, const QString& scheme, const QString& programPath);

} // namespace talvo::host
