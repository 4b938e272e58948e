/*
 * Shows the dialog that follows a created key: a warning box naming the key file and its expiry,
 * plus buttons to save the file again or close. The dialog holds the key file bytes from
 * construction until destruction. It saves them as UTF-8 text through the file service each time
 * save runs, and zeroes them in its destructor.
 */
#include "ui/developer/AiKeyDialog.h"

#include "ui/account/AccountCards.h"
#include "ui/developer/DeveloperStyle.h"
#include "ui/developer/KeyFile.h"
#include "ui/frame/FileSaver.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/net/ErrorText.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Toasts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace talvo::developer {

// The buttons are made in the initialiser list with the dialog as parent, so they exist before the
// body and the actions are assembled.
AiKeyDialog::AiKeyDialog(frame::FrameServices& services, QByteArray keyFile, std::optional<qint64> expiresAtMs,
                         QWidget* host)
    : Dialog(host)
    , m_services(services)
    , m_keyFile(std::move(keyFile))
    , m_again(widgets::makeButton(widgets::catalogText(QStringLiteral("ai.created.again")),
                                  widgets::ButtonVariant::Default, this))
    , m_done(widgets::makeButton(widgets::catalogText(QStringLiteral("common.done")), widgets::ButtonVariant::Primary,
                                 this))
{
    setObjectName(QStringLiteral("aiKeyDialog"));
    setTitle(widgets::catalogText(QStringLiteral("apiPage.created")));
    // Wide, so the warning's sentences stay on few lines: the dialog measures wrapped lines at the
    // panel's width, a little wider than the scrolling body really is.
    setWide(true);
    auto* body = new QWidget;
    // The body carries the developer style, so warningBox and warningTitle take their look from
    // the current theme.
    followDeveloperStyle(body, services.theme);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* warning = new QFrame(body);
    warning->setObjectName(QStringLiteral("warningBox"));
    auto* lines = new QVBoxLayout(warning);
    QLabel* title = account::makeText(
        widgets::catalogText(QStringLiteral("ai.created.onlyIn"), {{"file", QString(kKeyFileName)}}), warning);
    title->setObjectName(QStringLiteral("warningTitle"));
    lines->addWidget(title);
    lines->addWidget(account::makeText(
        widgets::catalogText(QStringLiteral("ai.created.text"), {{"date", expiryText(expiresAtMs)}}), warning));
    layout->addWidget(warning);
    setBody(body);
    m_again->setObjectName(QStringLiteral("downloadAgain"));
    m_done->setObjectName(QStringLiteral("doneAiKey"));
    // Actions are added in this order: Download again first, then Done.
    addAction(m_again);
    addAction(m_done);
    connect(m_again, &QPushButton::clicked, this, &AiKeyDialog::save);
    // Done closes through the base dialog. The card that opened it deletes it on closed, and that
    // runs the destructor's wipe.
    connect(m_done, &QPushButton::clicked, this, &Dialog::closeDialog);
}

AiKeyDialog::~AiKeyDialog()
{
    // The key file's text holds the secret: overwrite it before it is freed.
    m_keyFile.fill('\0');
}

QString AiKeyDialog::expiryText(std::optional<qint64> expiresAtMs)
{
    // No expiry gives a dash. A value is formatted in UTC whatever the user's zone, which matches
    // the shown date in the warning text.
    return expiresAtMs ? i18n::formatDateTime(*expiresAtMs, QTimeZone::utc()) : QStringLiteral("—");
}

void AiKeyDialog::save()
{
    // The bytes are decoded into a temporary QString for the save. That copy is not wiped; only
    // m_keyFile is zeroed in the destructor.
    const frame::SaveResult saved = m_services.files.saveTextFile(QString(kKeyFileName), QString::fromUtf8(m_keyFile),
                                                                  QStringLiteral("application/json"));
    // Only a failure shows a toast, with the save error as its sentence.
    if (saved.status == frame::SaveStatus::Failed)
        m_services.toasts.show(net::sentence(saved.error), widgets::ToastKind::Error);
}

} // namespace talvo::developer
