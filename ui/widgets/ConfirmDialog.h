#pragma once
// A dialog that asks before an action: a text, "Cancel" and a confirm button in danger or primary
// style. The confirm button is disabled while busy or when the caller disables it; the caller
// closes the dialog when the action is done.

#include "ui/widgets/Buttons.h"
#include "ui/widgets/Dialog.h"

class QLabel;
class QPushButton;

namespace talvo::widgets {

class ConfirmDialog final : public Dialog {
    Q_OBJECT
public:
    explicit ConfirmDialog(QWidget* host, ButtonVariant confirmVariant = ButtonVariant::Danger);

    void setText(TextSource text);
    void setConfirmLabel(TextSource label);
    void setBusy(bool busy);
    void setConfirmEnabled(bool enabled);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void confirmed();

private:
    void refresh();

    TextSource m_text;
    TextSource m_confirmLabel;
    bool m_busy = false;
    bool m_enabled = true;
    QLabel* m_textLabel;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace talvo::widgets
