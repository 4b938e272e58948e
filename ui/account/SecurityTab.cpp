/*
 * Builds the security tab: an e-mail change card, a recovery-codes card and the sessions card. The
 * e-mail card is a two-page stack. The form validates the new address and an authenticator code,
 * then posts to "/me/email". On success the stack swaps to a box pointing at the new inbox. New
 * recovery codes are requested through a code dialog whose result fills a shared list, and a
 * second dialog then shows that list. The current-address line is redrawn from the session on
 * session and locale changes.
 */
#include "ui/account/SecurityTab.h"

#include "ui/account/AccountCards.h"
#include "ui/account/CodeDialog.h"
#include "ui/account/SessionsCard.h"
#include "ui/auth/AuthRules.h"
#include "ui/auth/RecoveryCodesView.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/StateBox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace talvo::account {

namespace {

// The template's text with `value` in the monospace font, as rich text.
QString withMonospace(const QString& key, const QString& name, const QString& value)
{
    // A placeholder character is substituted first so the translated text can be HTML-escaped as a
    // whole. The control character passes through toHtmlEscaped unchanged and is then swapped for
    // the styled span.
    const QString marker = QStringLiteral("\u0001");
    const QString text = i18n::text(key, {{name, marker}}).toHtmlEscaped();
    const QString mono = QStringLiteral("<span style=\"font-family: '%1'\">%2</span>")
                             .arg(QString::fromLatin1(widgets::metrics::kFontMono), value.toHtmlEscaped());
    return QString(text).replace(marker, mono);
}

} // namespace

SecurityTab::SecurityTab(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("securityTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace16Px);
    layout->addWidget(makeEmailCard());
    layout->addWidget(makeCodesCard());
    m_sessions = new SessionsCard(services, this);
    layout->addWidget(m_sessions);
    // Both the session and the locale feed the current-address line, so either change redraws it.
    connect(&m_services.session, &net::Session::changed, this, [this] { refreshCurrent(); });
    widgets::onLocaleChange(this, [this] { refreshCurrent(); });
}

QWidget* SecurityTab::makeEmailCard()
{
    const Card card = makeCard(QStringLiteral("account.emailAddress"), this);
    m_current = new QLabel(card.frame);
    m_current->setObjectName(QStringLiteral("currentEmail"));
    m_current->setWordWrap(true);
    m_current->setTextFormat(Qt::RichText);
    m_current->setProperty("tone", QStringLiteral("secondary"));
    card.layout->addWidget(m_current);

    // Page 0 is the form and page 1 is the sent box. Nothing shown here switches back to the form
    // once the box is shown.
    m_emailStack = new QStackedWidget(card.frame);
    auto* form = new QWidget(m_emailStack);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, widgets::metrics::kSpace4Px, 0, 0);
    formLayout->setSpacing(widgets::metrics::kSpace12Px);
    m_newEmail = new QLineEdit(form);
    m_newEmail->setObjectName(QStringLiteral("newEmail"));
    m_newEmail->setMaximumWidth(widgets::metrics::kStateBoxWidthPx);
    formLayout->addWidget(
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("account.newEmail")), m_newEmail, form));
    m_code = new widgets::CodeInput(form);
    m_code->setObjectName(QStringLiteral("emailCode"));
    formLayout->addWidget(
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("common.authenticatorCode")), m_code, form), 0,
        Qt::AlignLeft);
    m_error = new QLabel(form);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_error->hide();
    formLayout->addWidget(m_error);
    m_send = widgets::makeButton(widgets::catalogText(QStringLiteral("account.sendConfirmation")),
                                 widgets::ButtonVariant::Primary, form);
    m_send->setObjectName(QStringLiteral("sendConfirmation"));
    formLayout->addWidget(m_send, 0, Qt::AlignLeft);
    connect(m_send, &QPushButton::clicked, this, [this] { sendConfirmation(); });
    connect(m_newEmail, &QLineEdit::returnPressed, this, [this] { sendConfirmation(); });
    m_emailStack->addWidget(form);

    m_sentBox = new widgets::StateBox(m_emailStack);
    m_sentBox->setObjectName(QStringLiteral("checkNewInbox"));
    m_sentBox->setTitle(widgets::catalogText(QStringLiteral("account.checkNewInbox")));
    // The text is given as a function that reads m_sentTo, so it uses whatever address was last
    // sent to.
    m_sentBox->setText([this] { return i18n::text(QStringLiteral("account.openLinkWithin"), {{"email", m_sentTo}}); });
    m_emailStack->addWidget(m_sentBox);
    card.layout->addWidget(m_emailStack);
    // Called here because the constructor's connections only cover later changes, and m_current
    // now exists.
    refreshCurrent();
    return card.frame;
}

QWidget* SecurityTab::makeCodesCard()
{
    const Card card = makeCard(QStringLiteral("account.codes.title"), this);
    card.layout->addWidget(makeText(widgets::catalogText(QStringLiteral("account.codes.text")), card.frame));
    QPushButton* generate = widgets::makeButton(widgets::catalogText(QStringLiteral("account.codes.generateNew")),
                                                widgets::ButtonVariant::Default, card.frame);
    generate->setObjectName(QStringLiteral("generateCodes"));
    card.layout->addWidget(generate, 0, Qt::AlignLeft);
    connect(generate, &QPushButton::clicked, this, [this] { askForNewCodes(); });
    return card.frame;
}

void SecurityTab::refreshCurrent()
{
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    m_current->setText(
        withMonospace(QStringLiteral("account.emailCurrent"), QStringLiteral("email"), me ? me->email : QString()));
}

QString SecurityTab::formError() const
{
    // A hidden error label counts as no error, even if it still holds old text.
    return m_error->isHidden() ? QString() : m_error->text();
}

bool SecurityTab::sent() const
{
    return m_emailStack->currentWidget() == m_sentBox;
}

void SecurityTab::showError(const QString& text)
{
    m_error->setText(text);
    // An empty text hides the label, so showError({}) clears the error.
    m_error->setVisible(!text.isEmpty());
}

void SecurityTab::sendConfirmation()
{
    // The disabled button marks a request in flight. This check also covers the Return key in the
    // address field, which bypasses the button.
    if (!m_send->isEnabled())
        return;
    const QString address = m_newEmail->text().trimmed();
    // The address is checked before the code, so an input with both wrong reports only the
    // address.
    if (!auth::isEmailAddress(address)) {
        showError(i18n::text(QStringLiteral("auth.emailInvalid")));
        return;
    }
    if (!m_code->isComplete()) {
        showError(i18n::text(QStringLiteral("common.enterCode")));
        return;
    }
    showError({});
    m_send->setEnabled(false);
    const QString code = m_code->value();
    // Emptied after every request: a code works once.
    m_code->clear();
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.post(QStringLiteral("/me/email"), QJsonObject{{"new_email", address}, {"totp", code}},
                           [this, alive, address](const net::RequestResult& result) {
                               // The tab's widgets are touched only while the m_alive token still
                               // exists.
                               if (!alive.lock())
                                   return;
                               m_send->setEnabled(true);
                               if (!result.ok()) {
                                   // codeErrorText turns the request error into the message shown
                                   // under the form. The code field is already empty, ready for a
                                   // fresh code.
                                   showError(codeErrorText(*result.error));
                                   return;
                               }
                               m_sentTo = address;
                               m_newEmail->clear();
                               m_sentBox->setText([this] {
                                   return i18n::text(QStringLiteral("account.openLinkWithin"), {{"email", m_sentTo}});
                               });
                               m_emailStack->setCurrentWidget(m_sentBox);
                           });
}

CodeDialog* SecurityTab::askForNewCodes()
{
    auto* dialog = new CodeDialog(window(), widgets::ButtonVariant::Primary);
    dialog->setTitle(widgets::catalogText(QStringLiteral("account.codes.modalTitle")));
    dialog->setText(widgets::catalogText(QStringLiteral("account.codes.modalText")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("account.codes.generate")));
    // Shared between the request callback, which fills it, and the success handler, which shows
    // it. Both may run after this method returns.
    auto codes = std::make_shared<QStringList>();
    frame::FrameServices& services = m_services;
    dialog->setAction([&services, codes](const QString& code, const CodeDialog::Finish& finish) {
        services.client.post(QStringLiteral("/me/recovery-codes"), QJsonObject{{"totp", code}},
                             [finish, codes](const net::RequestResult& result) {
                                 if (result.ok()) {
                                     // A missing "recovery_codes" member yields an empty list, and
                                     // a non-string element becomes an empty string.
                                     for (const QJsonValue& each :
                                          result.value.toObject().value("recovery_codes").toArray())
                                         *codes << each.toString();
                                 }
                                 // The codes are appended before finish is called, so they are in
                                 // the list before the dialog is told the outcome.
                                 finish(result.error);
                             });
    });
    connect(dialog, &CodeDialog::succeeded, this, [this, codes] { showNewCodes(*codes); });
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->openWithFocus();
    return dialog;
}

void SecurityTab::showNewCodes(const QStringList& codes)
{
    // Shown as a separate dialog after the code dialog has succeeded, parented to the top-level
    // window.
    auto* dialog = new widgets::Dialog(window());
    dialog->setObjectName(QStringLiteral("newCodesDialog"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("account.codes.newTitle")));
    auto* view = new auth::RecoveryCodesView(m_services, codes, widgets::catalogText(QStringLiteral("common.done")));
    dialog->setBody(view);
    connect(view, &auth::RecoveryCodesView::finishClicked, dialog, &widgets::Dialog::closeDialog);
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    // Kept in a QPointer, so codesDialog() returns null once the dialog has closed and been
    // deleted.
    m_codesDialog = dialog;
    dialog->open();
}

} // namespace talvo::account
