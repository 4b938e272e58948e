#pragma once
// The e-mail change confirmation (/auth/email): confirms the token of the address once, then
// says the address changed (the old sessions are gone) or shows the link error view.

#include "ui/auth/SignInFrame.h"

#include <memory>

namespace talvo::auth {

class EmailConfirmPage final : public SignInPage {
    Q_OBJECT
public:
    EmailConfirmPage(frame::FrameServices& services, const frame::Location& location, QWidget* parent = nullptr);

private:
    void showDone();

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::auth
