/*
 * Shows a confirmation dialog that collects a code and hands it to an injected action. The
 * constructor builds the body (prompt text, hint, code input, error line) and the Cancel and
 * Confirm buttons. `submit` runs the action with the code and a completion callback; that callback
 * either shows the error or closes the dialog and emits `succeeded`. `refresh` recomputes the
 * prompt, the confirm label and the enabled state from `m_busy` and code completeness, so it runs
 * after every change to either. `setAction` must be called first, because `submit` does nothing
 * without an action.
 */
#include "ui/account/CodeDialog.h"

#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/HttpStatus.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/DesignTokens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::account {

QString codeErrorText(const net::RequestError& error)
{
    // The incorrect-code text is used only when the error is an API error, its status is
    // unprocessable and its message contains "wrong" in any letter case; every other error falls
    // back to the generic request error text.
    if (error.isApi() && error.api.status == net::http::kUnprocessable &&
        error.api.message.contains(QStringLiteral("wrong"), Qt::CaseInsensitive))
        return i18n::text(QStringLiteral("auth.incorrectCode"));
    return net::errorText(error);
}

CodeDialog::CodeDialog(QWidget* host, widgets::ButtonVariant confirmVariant)
    : Dialog(host)
    , m_textLabel(new QLabel)
    , m_hint(new QLabel)
    , m_code(new widgets::CodeInput)
    , m_error(new QLabel)
    , m_cancel(widgets::makeButton(widgets::catalogText(QStringLiteral("common.cancel")),
                                   widgets::ButtonVariant::Default, this))
    , m_confirm(widgets::makeButton({}, confirmVariant, this))
{
    setObjectName(QStringLiteral("codeDialog"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    m_textLabel->setWordWrap(true);
    m_textLabel->setProperty("tone", QStringLiteral("secondary"));
    m_hint->setObjectName(QStringLiteral("fieldLabel"));
    widgets::bindText(m_hint, widgets::catalogText(QStringLiteral("account.codeFromApp")),
                      [this](const QString& text) { m_hint->setText(text); });
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_code->setObjectName(QStringLiteral("code"));
    layout->addWidget(m_textLabel);
    layout->addWidget(m_hint);
    layout->addWidget(m_code, 0, Qt::AlignLeft);
    layout->addWidget(m_error);
    // The widgets were created without a parent in the initialiser list, so `body` is made their
    // parent explicitly and they are deleted along with it.
    for (QWidget* child : {static_cast<QWidget*>(m_textLabel), static_cast<QWidget*>(m_hint),
                           static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_error)})
        child->setParent(body);
    setBody(body);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    addAction(m_cancel);
    addAction(m_confirm);
    connect(m_cancel, &QPushButton::clicked, this, &Dialog::closeDialog);
    connect(m_confirm, &QPushButton::clicked, this, &CodeDialog::submit);
    connect(m_code, &widgets::CodeInput::valueChanged, this, [this] { refresh(); });
    // A completed code submits without a click; the busy guard in `submit` stops a second request
    // while one is still running.
    connect(m_code, &widgets::CodeInput::completed, this, [this] { submit(); });
    widgets::onLocaleChange(this, [this] { refresh(); });
}

void CodeDialog::setText(widgets::TextSource text)
{
    m_text = std::move(text);
    refresh();
}

void CodeDialog::setConfirmLabel(widgets::TextSource label)
{
    m_confirmLabel = std::move(label);
    refresh();
}

void CodeDialog::setAction(Action action)
{
    m_action = std::move(action);
}

QString CodeDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void CodeDialog::openWithFocus()
{
    open();
    m_code->box(0)->setFocus();
}

void CodeDialog::submit()
{
    // Does nothing while a request runs, while the code is incomplete or when no action has been
    // set.
    if (m_busy || !m_code->isComplete() || !m_action)
        return;
    m_busy = true;
    m_error->clear();
    m_error->hide();
    m_code->setError(false);
    refresh();
    // If the dialog is destroyed before `finish` is called, `m_alive` is gone, `lock` yields null
    // and the callback returns without touching freed members.
    std::weak_ptr<bool> alive = m_alive;
    m_action(m_code->value(), [this, alive](const std::optional<net::RequestError>& error) {
        if (!alive.lock())
            return;
        m_busy = false;
        if (error) {
            refresh();
            m_error->setText(codeErrorText(*error));
            m_error->show();
            // Clearing the input makes the code incomplete, so Confirm stays disabled until a full
            // new code is typed.
            m_code->clear();
            m_code->setError(true);
            return;
        }
        // `succeeded` is emitted after `closeDialog`, so listeners see a dialog that is already
        // closed.
        refresh();
        closeDialog();
        emit succeeded();
    });
}

void CodeDialog::refresh()
{
    const QString text = m_text ? m_text() : QString();
    m_textLabel->setText(text);
    m_textLabel->setVisible(!text.isEmpty());
    m_confirm->setText(m_confirmLabel ? m_confirmLabel() : QString());
    // Confirm is enabled only when the code is complete and no request is running.
    m_confirm->setEnabled(m_code->isComplete() && !m_busy);
    m_code->setEnabled(!m_busy);
}

} // namespace talvo::account
