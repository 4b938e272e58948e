#pragma once
// The "New API key" dialog: the name (at most 64 characters), the fixed market-data scope and an
// authenticator code (a complete code does not send by itself). Success turns it into the
// created view, which shows the secret once with a copy button; closing it in either state
// drops the dialog and, with it, the secret.

#include "ui/widgets/Dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::widgets {
class CodeInput;
class CopyButton;
class LabelledField;
} // namespace talvo::widgets

namespace talvo::developer {

class NewKeyDialog final : public widgets::Dialog {
    Q_OBJECT
public:
    NewKeyDialog(frame::FrameServices& services, QWidget* host);
    ~NewKeyDialog() override;

    // Checks the form and sends it when it passes.
    void submit();

    QLineEdit* nameInput() const { return m_name; }
    widgets::CodeInput* codeInput() const { return m_code; }
    QPushButton* createButton() const { return m_create; }
    // The form's error line (name or code), empty when none.
    QString errorText() const;
    bool showsCreated() const { return m_secret != nullptr; }
    QLabel* secretLabel() const { return m_secret; }
    widgets::CopyButton* copyButton() const { return m_copy; }

signals:
    // The service made the key; the keys list should be loaded again.
    void created();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeForm();
    void showCreated(const QString& secret, const QString& prefix);
    void setBusy(bool busy);

    frame::FrameServices& m_services;
    QLineEdit* m_name;
    widgets::LabelledField* m_nameField;
    widgets::CodeInput* m_code;
    widgets::LabelledField* m_codeField;
    QPushButton* m_cancel;
    QPushButton* m_create;
    QLabel* m_secret = nullptr;
    widgets::CopyButton* m_copy = nullptr;
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::developer
