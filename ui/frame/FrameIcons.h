/*
 * Holds only the SVG element bodies, without an enclosing svg element, as inline constants so
 * every file that includes them shares one definition. Each stroke uses currentColor, so the
 * colour is chosen by whatever renders the icon. NavRail renders them in the theme's secondary
 * text colour, at 20 pixels for entries and 18 for its toggle.
 */
#pragma once
// The frame's own line icons (navigation, theme, sign-out) as 24 × 24 SVG bodies.

#include <QString>

namespace talvo::frame::icons {

inline const QString kChart = QStringLiteral(
    R"(<path d="M4 19V5M4 19h16M8 15l3-4 3 2 5-6" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>)");
inline const QString kAccount = QStringLiteral(
    R"(<circle cx="12" cy="8" r="4" fill="none" stroke="currentColor" stroke-width="1.8"/><path d="M4 20c1.5-4 4.5-6 8-6s6.5 2 8 6" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round"/>)");
inline const QString kApi = QStringLiteral(
    R"(<path d="M8 7l-5 5 5 5M16 7l5 5-5 5M13.5 5l-3 14" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>)");
// NavRail shows this icon only when the signed-in user is an admin.
inline const QString kAdmin = QStringLiteral(
    R"(<path d="M12 3l7 3v5c0 4.5-3 8-7 10-4-2-7-5.5-7-10V6z" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linejoin="round"/>)");
inline const QString kSun = QStringLiteral(
    R"(<circle cx="12" cy="12" r="4" fill="none" stroke="currentColor" stroke-width="1.8"/><path d="M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4" stroke="currentColor" stroke-width="1.8" stroke-linecap="round"/>)");
inline const QString kMoon = QStringLiteral(
    R"(<path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linejoin="round"/>)");
inline const QString kSignOut = QStringLiteral(
    R"(<path d="M10 4H5v16h5M15 8l4 4-4 4M19 12H9" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>)");
// NavRail shows kExpand on the toggle while the rail is collapsed and kCollapse while it is
// expanded.
inline const QString kExpand = QStringLiteral(
    R"(<path d="M9 6l6 6-6 6" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>)");
inline const QString kCollapse = QStringLiteral(
    R"(<path d="M15 6l-6 6 6 6" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>)");

} // namespace talvo::frame::icons
