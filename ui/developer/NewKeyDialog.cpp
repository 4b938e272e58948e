/*
 * Runs the dialog for creating an API key, first as a form and then, once the service accepts it,
 * as a one-time view of the secret. The form collects a trimmed name, the fixed market-data scope
 * and an authenticator code. `submit` checks them locally, then posts them to "/api-keys" and
 * places any failure under the matching field. On success it emits `created` and rebuilds the body
 * with the secret, a copy button and a "Done" button. Whether the created view is showing depends
 * only on `m_secret` being non-null, and `submit`, `eventFilter` and `errorText` all use that test
 * to stop treating the form as live.
 */
#include "ui/developer/NewKeyDialog.h"

#include "ui/account/AccountCards.h"
#include "ui/account/CodeDialog.h"
#include "ui/developer/ApiKeys.h"
#include "ui/developer/DeveloperStyle.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/LabelledField.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::developer {

NewKeyDialog::NewKeyDialog(frame::FrameServices& services, QWidget* host)
    : Dialog(host)
    , m_services(services)
    , m_name(new QLineEdit)
    , m_code(new widgets::CodeInput)
    , m_cancel(widgets::makeButton(widgets::catalogText(QStringLiteral("common.cancel")),
                                   widgets::ButtonVariant::Default, this))
    , m_create(widgets::makeButton(widgets::catalogText(QStringLiteral("apiPage.createKey")),
                                   widgets::ButtonVariant::Primary, this))
{
    setObjectName(QStringLiteral("newKeyDialog"));
    setTitle(widgets::catalogText(QStringLiteral("apiPage.newKey")));
    m_name->setObjectName(QStringLiteral("keyName"));
    m_name->setMaxLength(kMaxKeyNameChars);
    // Both inputs route their key presses through `eventFilter`, so Enter in either one submits.
    m_name->installEventFilter(this);
    m_code->installEventFilter(this);
    // `makeForm` also sets `m_nameField` and `m_codeField`, which `submit` and `errorText` use, so
    // it must run in the constructor before any submit can happen.
    setBody(makeForm());
    m_cancel->setObjectName(QStringLiteral("cancelNewKey"));
    m_create->setObjectName(QStringLiteral("createKey"));
    addAction(m_cancel);
    addAction(m_create);
    // Cancel closes the dialog directly and sends nothing.
    connect(m_cancel, &QPushButton::clicked, this, &Dialog::closeDialog);
    connect(m_create, &QPushButton::clicked, this, &NewKeyDialog::submit);
}

NewKeyDialog::~NewKeyDialog()
{
    // The secret goes with the dialog: overwrite the label's copy before it is freed.
    if (m_secret)
        m_secret->clear();
    // The copy button keeps its own copy of the secret, so it is emptied here as well.
    if (m_copy)
        m_copy->setTextToCopy({});
}

QWidget* NewKeyDialog::makeForm()
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    m_nameField = new widgets::LabelledField(widgets::catalogText(QStringLiteral("apiPage.keyName")), m_name, form);
    m_nameField->setHint(widgets::catalogText(QStringLiteral("apiPage.keyNameHint")));
    layout->addWidget(m_nameField);

    auto* scopes = new QWidget(form);
    auto* scopeRow = new QHBoxLayout(scopes);
    scopeRow->setContentsMargins(0, 0, 0, 0);
    auto* marketData = new QCheckBox(scopes);
    marketData->setObjectName(QStringLiteral("scopeMarketData"));
    // Market data is the only scope and cannot be turned off, which matches the single-entry
    // `scopes` array that `submit` sends.
    marketData->setChecked(true);
    marketData->setEnabled(false);
    widgets::bindText(marketData, widgets::catalogText(QStringLiteral("apiPage.marketData")),
                      [marketData](const QString& text) { marketData->setText(text); });
    scopeRow->addWidget(marketData);
    // The raw scope identifier sits next to the localised checkbox text in a muted monospace
    // label.
    auto* scopeName = new QLabel(QString(kMarketScope), scopes);
    scopeName->setProperty("mono", true);
    scopeName->setProperty("tone", QStringLiteral("muted"));
    scopeRow->addWidget(scopeName);
    scopeRow->addStretch(1);
    layout->addWidget(new widgets::LabelledField(widgets::catalogText(QStringLiteral("apiPage.scopes")), scopes, form));

    m_codeField =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("common.authenticatorCode")), m_code, form);
    layout->addWidget(m_codeField);
    return form;
}

bool NewKeyDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter anywhere in the form creates the key.
    if (event->type() == QEvent::KeyPress && !showsCreated()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            submit();
            // Returning true consumes the key, so the line edit and code input never see the Enter
            // themselves.
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

QString NewKeyDialog::errorText() const
{
    if (showsCreated())
        return {}; // the form is gone
    // The name error is checked first, so it wins if both fields somehow show one.
    if (m_nameField->showsError())
        return m_nameField->noteText();
    return m_codeField->showsError() ? m_codeField->noteText() : QString();
}

void NewKeyDialog::submit()
{
    // This guard stops a second post while one is in flight, for example Enter pressed after a
    // click. It also stops a post after the key exists.
    if (m_busy || showsCreated())
        return;
    // Errors from the previous attempt are cleared first, so only the current problem is shown.
    m_nameField->clearError();
    m_codeField->clearError();
    m_code->setError(false);
    const QString name = m_name->text().trimmed();
    const QString code = m_code->value();
    // `newKeyProblem` returns a catalog key. Only "apiPage.nameRequired" belongs to the name
    // field, and every other problem is shown against the code.
    if (const std::optional<QString> problem = newKeyProblem(name, code)) {
        if (*problem == u"apiPage.nameRequired") {
            m_nameField->setError(widgets::catalogText(*problem));
            m_name->setFocus();
        } else {
            m_codeField->setError(widgets::catalogText(*problem));
            m_code->setError(true);
        }
        return;
    }
    setBusy(true);
    // The scopes array always has exactly one entry, the market-data scope shown in the form.
    const QJsonObject body{{"name", name}, {"scopes", QJsonArray{QString(kMarketScope)}}, {"totp", code}};
    m_services.client.post(QStringLiteral("/api-keys"), body,
                           [this, alive = std::weak_ptr<bool>(m_alive)](const net::RequestResult& r) {
                               // `m_alive` dies with the dialog, so a reply that arrives after the
                               // dialog is destroyed is dropped before it touches any member.
                               if (alive.expired())
                                   return;
                               setBusy(false);
                               if (!r.ok()) {
                                   // The service error is turned into text once here and shown
                                   // fixed, not bound to a catalog key. The code is cleared so the
                                   // user types a fresh one.
                                   const QString text = account::codeErrorText(*r.error);
                                   m_codeField->setError(widgets::fixedText(text));
                                   m_code->clear();
                                   m_code->setError(true);
                                   return;
                               }
                               // The signal goes out before the view is swapped, so listeners can
                               // reload the keys list even though the secret view comes after.
                               emit created();
                               const QJsonObject answer = r.value.toObject();
                               showCreated(answer.value("key").toString(), answer.value("prefix").toString());
                           });
}

void NewKeyDialog::setBusy(bool busy)
{
    m_busy = busy;
    // Only Create is disabled while busy, and Cancel stays usable.
    m_create->setEnabled(!busy);
}

void NewKeyDialog::showCreated(const QString& secret, const QString& prefix)
{
    setTitle(widgets::catalogText(QStringLiteral("apiPage.created")));
    auto* view = new QWidget;
    // The new body is a fresh widget that is not yet parented, so it is given the developer style
    // itself.
    followDeveloperStyle(view, m_services.theme);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);

    auto* warning = new QFrame(view);
    warning->setObjectName(QStringLiteral("warningBox"));
    auto* warningLines = new QVBoxLayout(warning);
    auto* warningTitle = account::makeText(widgets::catalogText(QStringLiteral("apiPage.copyNow")), warning);
    warningTitle->setObjectName(QStringLiteral("warningTitle"));
    warningLines->addWidget(warningTitle);
    warningLines->addWidget(account::makeText(widgets::catalogText(QStringLiteral("apiPage.shownOnce")), warning));
    layout->addWidget(warning);

    // The secret is plain text in its box and nowhere else: no tooltip, no accessible name.
    m_secret = new QLabel(secret, view);
    m_secret->setObjectName(QStringLiteral("secretBox"));
    m_secret->setTextFormat(Qt::PlainText);
    m_secret->setWordWrap(true);
    // The secret can be selected with the mouse but not edited.
    m_secret->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_secret);
    m_copy = new widgets::CopyButton(m_services.timers, view);
    m_copy->setObjectName(QStringLiteral("copyKey"));
    m_copy->setLabel(widgets::catalogText(QStringLiteral("auth.copyKey")));
    m_copy->setTextToCopy(secret);
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(m_copy);
    copyRow->addStretch(1);
    layout->addLayout(copyRow);
    // The sample header is built from the display prefix, not from the secret, so the full key
    // appears only in its box and in the copy button.
    layout->addWidget(account::makeText(
        widgets::catalogText(QStringLiteral("apiPage.sendAs"),
                             {{"header", QString(u"Authorization: Bearer " + displayPrefix(prefix))}}),
        view));
    setBody(view);

    // The form's buttons are hidden rather than deleted, because `m_cancel` and `m_create` remain
    // members.
    m_cancel->hide();
    m_create->hide();
    auto* done =
        widgets::makeButton(widgets::catalogText(QStringLiteral("common.done")), widgets::ButtonVariant::Primary, this);
    done->setObjectName(QStringLiteral("doneNewKey"));
    addAction(done);
    connect(done, &QPushButton::clicked, this, &Dialog::closeDialog);
    done->setFocus();
}

} // namespace talvo::developer
