/*
 * Builds the form dialog's action row and runs its save step, which may answer later. save
 * disables the button until the step's callback arrives. The callback enables it again and then
 * either shows the error or closes the dialog and emits saved. A weak pointer to m_alive lets a
 * late callback notice that the dialog is gone.
 */
#include "ui/admin/FormDialog.h"

#include "ui/widgets/Buttons.h"

#include <QLabel>
#include <QPushButton>

namespace talvo::admin {

FormDialog::FormDialog(QWidget* host, widgets::TextSource saveLabel)
    : Dialog(host)
    , m_error(new QLabel)
    , m_save(widgets::makeButton(saveLabel ? std::move(saveLabel)
                                           : widgets::catalogText(QStringLiteral("adminCommon.save")),
                                 widgets::ButtonVariant::Primary, nullptr))
{
    setWide(true);
    m_error->setObjectName(QStringLiteral("formError"));
    m_error->setProperty("tone", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* cancel = widgets::makeButton(widgets::catalogText(QStringLiteral("common.cancel")),
                                       widgets::ButtonVariant::Default, nullptr);
    cancel->setObjectName(QStringLiteral("formCancel"));
    m_save->setObjectName(QStringLiteral("formSave"));
    m_save->setDefault(true);
    addActionNote(m_error);
    addAction(cancel);
    addAction(m_save);
    connect(cancel, &QPushButton::clicked, this, &Dialog::closeDialog);
    connect(m_save, &QPushButton::clicked, this, &FormDialog::save);
}

FormDialog::~FormDialog() = default;

void FormDialog::save()
{
    // Clicking does nothing when no step is set or while a save is still waiting for its callback
    // (the button is then disabled).
    if (!m_step || !m_save->isEnabled())
        return;
    m_save->setEnabled(false);
    m_error->clear();
    m_error->hide();
    std::weak_ptr<bool> alive = m_alive;
    m_step([this, alive](const std::optional<QString>& error) {
        // m_alive is released with the dialog, so a callback that arrives afterwards returns
        // without touching freed members.
        if (!alive.lock())
            return;
        m_save->setEnabled(true);
        if (error) {
            m_error->setText(*error);
            m_error->show();
            return;
        }
        // The dialog is closed before saved is emitted.
        closeDialog();
        emit saved();
    });
}

QString FormDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

} // namespace talvo::admin
