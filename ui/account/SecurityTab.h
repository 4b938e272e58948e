#pragma once
// The security tab: the e-mail change (new address and code, then "check the new inbox"), new
// recovery codes behind the code dialog, and the sessions card.

#include "ui/widgets/Dialog.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::widgets {
class CodeInput;
class LabelledField;
class StateBox;
} // namespace talvo::widgets

namespace talvo::account {

class CodeDialog;
class SessionsCard;

class SecurityTab final : public QWidget {
    Q_OBJECT
public:
    SecurityTab(frame::FrameServices& services, QWidget* parent = nullptr);

    // Checks the address and code, then asks for the confirmation mail.
    void sendConfirmation();
    // Opens the code dialog for new recovery codes.
    CodeDialog* askForNewCodes();

    QLineEdit* newEmailEdit() const { return m_newEmail; }
    widgets::CodeInput* codeInput() const { return m_code; }
    QPushButton* sendButton() const { return m_send; }
    QString formError() const;
    // Whether the "check the new inbox" box has replaced the form.
    bool sent() const;
    widgets::StateBox* sentBox() const { return m_sentBox; }
    SessionsCard* sessions() const { return m_sessions; }
    widgets::Dialog* codesDialog() const { return m_codesDialog; }

private:
    QWidget* makeEmailCard();
    QWidget* makeCodesCard();
    void showError(const QString& text);
    void showNewCodes(const QStringList& codes);
    void refreshCurrent();

    frame::FrameServices& m_services;
    QLabel* m_current = nullptr;
    QStackedWidget* m_emailStack = nullptr;
    QLineEdit* m_newEmail = nullptr;
    widgets::CodeInput* m_code = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_send = nullptr;
    widgets::StateBox* m_sentBox = nullptr;
    QString m_sentTo;
    SessionsCard* m_sessions = nullptr;
    QPointer<widgets::Dialog> m_codesDialog;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::account
