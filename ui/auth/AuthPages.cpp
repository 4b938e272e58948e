/*
 * Registers four page factories with the frame under route names. Each factory builds a new page
 * from the services and the current location and ignores the route match. The login and register
 * routes share LoginPage, which they build in different modes.
 */
#include "ui/auth/AuthPages.h"

#include "ui/auth/EmailConfirmPage.h"
#include "ui/auth/LinkPage.h"
#include "ui/auth/LoginPage.h"
#include "ui/frame/AppFrame.h"

namespace talvo::auth {

void addAuthPages(frame::AppFrame& frame)
{
    frame.addPage(QStringLiteral("login"),
                  [](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& location) {
                      return new LoginPage(services, LoginMode::Login, location);
                  });
    frame.addPage(QStringLiteral("register"),
                  [](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& location) {
                      return new LoginPage(services, LoginMode::Register, location);
                  });
    // The link and e-mail pages get the location because they read their token from it.
    frame.addPage(QStringLiteral("authLink"),
                  [](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& location) {
                      return new LinkPage(services, location);
                  });
    frame.addPage(QStringLiteral("authEmail"),
                  [](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& location) {
                      return new EmailConfirmPage(services, location);
                  });
}

} // namespace talvo::auth
