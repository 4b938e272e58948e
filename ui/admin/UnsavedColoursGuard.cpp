/*
 * Intercepts close events on the watched window: while the drafts report unsaved edits, the close
 * is ignored and a danger confirmation opens instead. Confirming clears the drafts and closes the
 * window again, and that second close is let through once the drafts no longer report any. The
 * asking flag stops repeated close attempts from stacking dialogs until the open one reports
 * closed.
 */
#include "ui/admin/UnsavedColoursGuard.h"

#include "ui/admin/ThemeColourDrafts.h"
#include "ui/widgets/ConfirmDialog.h"

#include <QCloseEvent>
#include <QWidget>

namespace talvo::admin {

UnsavedColoursGuard::UnsavedColoursGuard(ThemeColourDrafts& drafts, QWidget& window, QObject* parent)
    : QObject(parent)
    , m_drafts(drafts)
    , m_window(window)
{
    m_window.installEventFilter(this);
}

bool UnsavedColoursGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window || event->type() != QEvent::Close || !m_drafts.any())
        return QObject::eventFilter(watched, event);
    // Ignoring the event keeps the window open, and returning true keeps the event from reaching
    // it.
    event->ignore();
    if (m_asking)
        return true;
    m_asking = true;
    auto* dialog = new widgets::ConfirmDialog(&m_window, widgets::ButtonVariant::Danger);
    dialog->setObjectName(QStringLiteral("closeWithUnsavedColours"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("adminColors.closeTitle")));
    dialog->setText(widgets::catalogText(QStringLiteral("adminColors.closeText")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("adminColors.closeConfirm")));
    connect(dialog, &widgets::ConfirmDialog::confirmed, this, [this, dialog] {
        m_drafts.clear();
        dialog->closeDialog();
        m_window.close();
    });
    connect(dialog, &widgets::Dialog::closed, this, [this, dialog] {
        m_asking = false;
        dialog->deleteLater();
    });
    dialog->open();
    return true;
}

} // namespace talvo::admin
