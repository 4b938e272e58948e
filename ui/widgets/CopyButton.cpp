/*
 * Copies a set text to the clipboard on click and shows a check mark with "Copied" for kCopiedMs,
 * then returns to the copy icon and label. refresh() picks icon and text from the current state
 * and theme tokens. The destructor cancels the pending timer so it does not fire on a destroyed
 * button.
 */
#include "ui/widgets/CopyButton.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/ThemeManager.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>

namespace talvo::widgets {

CopyButton::CopyButton(core::Timers& timers, QWidget* parent)
    : QPushButton(parent)
    , m_timers(timers)
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &CopyButton::copy);
    onLocaleChange(this, [this] { refresh(); });
}

CopyButton::~CopyButton()
{
    m_timers.cancel(m_copiedTimer);
}

void CopyButton::setLabel(TextSource label)
{
    m_label = std::move(label);
    refresh();
}

void CopyButton::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(m_textToCopy);
    // Reading the clipboard back confirms the copy before the copied state is shown.
    if (clipboard->text() != m_textToCopy)
        return; // the clipboard refused: the label stays
    // A repeated click cancels the earlier timer, so the copied look lasts a full period from the
    // latest click.
    m_timers.cancel(m_copiedTimer);
    m_copiedTimer = m_timers.once(kCopiedMs, [this] {
        m_copiedTimer = 0;
        refresh();
    });
    refresh();
    emit copied();
}

void CopyButton::changeEvent(QEvent* event)
{
    // Icon colours come from the active tokens, so a palette or style change redraws them.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
    QPushButton::changeEvent(event);
}

void CopyButton::refresh()
{
    const DesignTokens& tokens = activeTokens();
    if (showsCopied()) {
        setIcon(widgets::icon(IconKind::Check, tokens.up, 14));
        setText(i18n::text(QStringLiteral("common.copied")));
        return;
    }
    setIcon(widgets::icon(IconKind::Copy, tokens.text2, 14));
    const QString label = m_label ? m_label() : QString();
    // An unset or empty label falls back to the localised "Copy".
    setText(label.isEmpty() ? i18n::text(QStringLiteral("common.copy")) : label);
}

} // namespace talvo::widgets
