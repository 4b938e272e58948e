/*
 * Declares the sign-in page for LoginMode::Login or LoginMode::Register, a SignInPage subclass. It
 * keeps the entered e-mail, whether a send has been tried or is running, whether the check-inbox
 * view is shown and an optional request error, alongside pointers to its field, buttons and inbox
 * error label. routeChanged overrides the page hook that receives a new route match and location.
 */
#pragma once
// The sign-in screen in mode login (/login) or register (/register): the e-mail form, then the
// check-inbox view with "Send again".

#include "ui/auth/SignInFrame.h"

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace talvo::widgets {
class LabelledField;
}

namespace talvo::auth {

enum class LoginMode { Login, Register };

class LoginPage final : public SignInPage {
    Q_OBJECT
public:
    LoginPage(frame::FrameServices& services, LoginMode mode, const frame::Location& location,
              QWidget* parent = nullptr);

    // Reads m_checkInbox directly, so it tells whether the check-inbox view replaced the form.
    bool showsCheckInbox() const { return m_checkInbox; }
    void routeChanged(const frame::RouteMatch& match, const frame::Location& location) override;

private:
    void leaveWhenSignedIn();
    void showForm();
    void showCheckInbox();
    void send();
    void refreshFieldError();

    LoginMode m_mode;
    frame::Location m_location;
    QString m_email;
    bool m_tried = false;
    bool m_sending = false;
    bool m_checkInbox = false;
    std::optional<QString> m_requestError;
    QLineEdit* m_field = nullptr;
    widgets::LabelledField* m_fieldBox = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_sendAgain = nullptr;
    QLabel* m_inboxError = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::auth
