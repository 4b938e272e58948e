#pragma once
// Plugs the sign-in screens into the frame: /login, /register, /auth/link and /auth/email.

namespace talvo::frame {
class AppFrame;
}

namespace talvo::auth {

void addAuthPages(frame::AppFrame& frame);

} // namespace talvo::auth
