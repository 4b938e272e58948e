/*
 * Builds a dialog with a text label, a Cancel button and a confirm button. refresh() recomputes
 * the label text, its visibility and the confirm button's text and enabled state from the stored
 * sources and flags; every setter and each locale change calls it. Cancel closes the dialog, while
 * confirm only emits confirmed.
 */
#include "ui/widgets/ConfirmDialog.h"

#include "ui/i18n/Localisation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::widgets {

ConfirmDialog::ConfirmDialog(QWidget* host, ButtonVariant confirmVariant)
    : Dialog(host)
    , m_textLabel(new QLabel)
    , m_cancel(makeButton([] { return i18n::text(QStringLiteral("common.cancel")); }, ButtonVariant::Default, this))
    , m_confirm(makeButton({}, confirmVariant, this))
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_textLabel->setWordWrap(true);
    m_textLabel->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(m_textLabel);
    // The label is created without a parent; it is handed to the body here.
    m_textLabel->setParent(body);
    setBody(body);
    addAction(m_cancel);
    addAction(m_confirm);
    connect(m_cancel, &QPushButton::clicked, this, &Dialog::closeDialog);
    connect(m_confirm, &QPushButton::clicked, this, &ConfirmDialog::confirmed);
    onLocaleChange(this, [this] { refresh(); });
}

void ConfirmDialog::setText(TextSource text)
{
    m_text = std::move(text);
    refresh();
}

void ConfirmDialog::setConfirmLabel(TextSource label)
{
    m_confirmLabel = std::move(label);
    refresh();
}

void ConfirmDialog::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void ConfirmDialog::setConfirmEnabled(bool enabled)
{
    m_enabled = enabled;
    refresh();
}

void ConfirmDialog::refresh()
{
    const QString text = m_text ? m_text() : QString();
    m_textLabel->setText(text);
    // An empty text hides the label, so no blank gap is left above the buttons.
    m_textLabel->setVisible(!text.isEmpty());
    m_confirm->setText(m_confirmLabel ? m_confirmLabel() : QString());
    // The button is enabled only when the caller allows it and no action is busy.
    m_confirm->setEnabled(m_enabled && !m_busy);
}

} // namespace talvo::widgets
