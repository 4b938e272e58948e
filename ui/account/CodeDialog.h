#pragma once
// The dialog that confirms an account action with an authenticator code: a text, the hint, the
// six-digit input (focused) and an error line. A complete code submits by itself; a failure shows
// the code error and empties the input, success closes the dialog.

#include "ui/net/ApiError.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/LiveText.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace talvo::widgets {
class CodeInput;
}

namespace talvo::account {

// "Incorrect code. Try again." for a 422 whose message says "wrong" (in any case), else the
// request's error text.
QString codeErrorText(const net::RequestError& error);

class CodeDialog final : public widgets::Dialog {
    Q_OBJECT
public:
    using Finish = std::function<void(const std::optional<net::RequestError>&)>;
    // Sends the request with `code` and calls `finish` with its outcome.
    using Action = std::function<void(const QString& code, Finish finish)>;

    CodeDialog(QWidget* host, widgets::ButtonVariant confirmVariant = widgets::ButtonVariant::Primary);

    void setText(widgets::TextSource text);
    void setConfirmLabel(widgets::TextSource label);
    void setAction(Action action);
    // Opens the dialog with the first digit box focused.
    void openWithFocus();
    // Runs the action with the code when it is complete and nothing runs.
    void submit();

    widgets::CodeInput* codeInput() const { return m_code; }
    QPushButton* confirmButton() const { return m_confirm; }
    QString errorText() const;
    bool busy() const { return m_busy; }

signals:
    // The action succeeded; the dialog has closed.
    void succeeded();

private:
    void refresh();

    widgets::TextSource m_text;
    widgets::TextSource m_confirmLabel;
    Action m_action;
    bool m_busy = false;
    QLabel* m_textLabel;
    QLabel* m_hint;
    widgets::CodeInput* m_code;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::account
