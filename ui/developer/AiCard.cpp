/*
 * Builds the AI card. Without AI access it shows a locked box; otherwise it shows two buttons and
 * the setup steps. Creating a key runs through a code dialog whose action posts the request. The
 * created key waits in a shared slot until the dialog reports success, then becomes key-file bytes
 * handed to AiKeyDialog, which opens and saves at once. Downloading the skill builds the package
 * in memory and saves it through the file service, and failures appear as error toasts.
 */
#include "ui/developer/AiCard.h"

#include "ui/account/AccountCards.h"
#include "ui/account/CodeDialog.h"
#include "ui/developer/AiKeyDialog.h"
#include "ui/developer/DeveloperStyle.h"
#include "ui/developer/KeyFile.h"
#include "ui/developer/RichText.h"
#include "ui/developer/SkillPackage.h"
#include "ui/frame/FileSaver.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/Toasts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::developer {

namespace {

const QString kGlobalSkills = QStringLiteral("~/.claude/skills/");
const QString kProjectSkills = QStringLiteral(".claude/skills/");

QString orderedList(const QStringList& items)
{
    // Items are inserted as raw HTML, so callers pass markup that is already built, such as
    // richCatalogHtml results. The -qt-list-indent property is Qt rich text's own list indent.
    QString html = QStringLiteral("<ol style=\"margin-left: 0; -qt-list-indent: 1;\">");
    for (const QString& item : items)
        html += u"<li>" + item + u"</li>";
    return QString(html + u"</ol>");
}

} // namespace

AiCard::AiCard(frame::FrameServices& services, const DeveloperAccess& access, ApiAddresses addresses, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
    , m_addresses(std::move(addresses))
{
    setObjectName(QStringLiteral("aiCard"));
    setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    layout->addWidget(account::makeTitle(QStringLiteral("integration.c.title"), this));
    // Here the constructor returns right after the locked box, so m_createKey and m_downloadSkill
    // stay null and their getters return nullptr.
    if (!access.ai) {
        auto* locked = new widgets::LockedBox(this);
        locked->setObjectName(QStringLiteral("aiLocked"));
        locked->setTitle(widgets::catalogText(QStringLiteral("ai.title")));
        locked->setText(widgets::catalogText(QStringLiteral("ai.lockedText")));
        locked->setPlan(access.plan);
        connect(locked, &widgets::LockedBox::comparePlansRequested, this,
                [this] { m_services.router.navigate(QString(frame::routes::kPricing)); });
        layout->addWidget(locked);
        return;
    }
    layout->addWidget(account::makeText(widgets::catalogText(QStringLiteral("ai.intro")), this));
    m_createKey = widgets::makeButton(widgets::catalogText(QStringLiteral("ai.createKey")),
                                      widgets::ButtonVariant::Primary, this);
    m_createKey->setObjectName(QStringLiteral("createAiKey"));
    setThemedIcon(m_createKey, DeveloperIcon::Key, services.theme);
    m_downloadSkill = widgets::makeButton(widgets::catalogText(QStringLiteral("ai.downloadSkill")),
                                          widgets::ButtonVariant::Default, this);
    m_downloadSkill->setObjectName(QStringLiteral("downloadSkill"));
    setThemedIcon(m_downloadSkill, DeveloperIcon::Download, services.theme);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_createKey);
    buttons->addWidget(m_downloadSkill);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(account::makeText(widgets::catalogText(QStringLiteral("ai.keyNote")), this, "muted"));
    // The click handlers discard the dialog pointer that askForKey returns.
    connect(m_createKey, &QPushButton::clicked, this, [this] { askForKey(); });
    connect(m_downloadSkill, &QPushButton::clicked, this, [this] { downloadSkill(); });
    // addSteps reads this->layout(), so it must run after the layout above is installed and
    // filled.
    addSteps();
}

void AiCard::addSteps()
{
    // The static cast holds because the constructor installed a QVBoxLayout on this card.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(account::makeTitle(QStringLiteral("ai.steps.title"), this));
    const QString domain = apiDomain(m_addresses);
    layout->addWidget(account::makeText(widgets::catalogText(QStringLiteral("ai.steps.web")), this));
    // The domain is captured by value, so the HTML builder does not depend on this method's locals
    // after it returns.
    QLabel* web = makeRichLabel(
        [domain] {
            const QString file = monoHtml(QString(kKeyFileName));
            return orderedList({
                richCatalogHtml(QStringLiteral("ai.steps.web1"), {{"domain", monoHtml(domain)}}),
                richCatalogHtml(QStringLiteral("ai.steps.web2"), {{"zip", monoHtml(QString(kSkillPackageName))}}),
                richCatalogHtml(QStringLiteral("ai.steps.web3"), {{"file", file}}),
            });
        },
        m_services.links, this);
    web->setObjectName(QStringLiteral("webSteps"));
    layout->addWidget(web);
    layout->addWidget(makeRichLabel(
        [] {
            return richCatalogHtml(
                QStringLiteral("ai.steps.help"),
                {{"link", linkHtml(QString(kSkillsHelpUrl), i18n::text(QStringLiteral("ai.steps.helpLink")))}});
        },
        m_services.links, this, QStringLiteral("muted")));
    layout->addWidget(account::makeText(widgets::catalogText(QStringLiteral("ai.steps.code")), this));
    layout->addWidget(makeRichLabel(
        [] {
            return orderedList({
                richCatalogHtml(QStringLiteral("ai.steps.code1"),
                                {{"global", monoHtml(kGlobalSkills)}, {"project", monoHtml(kProjectSkills)}}),
                richCatalogHtml(QStringLiteral("ai.steps.code2"), {{"file", monoHtml(QString(kKeyFileName))}}),
            });
        },
        m_services.links, this));
}

account::CodeDialog* AiCard::askForKey()
{
    // The dialog is hosted by the top-level window rather than the card. The returned pointer is
    // valid only until the dialog closes and is deleted.
    auto* dialog = new account::CodeDialog(window(), widgets::ButtonVariant::Primary);
    dialog->setObjectName(QStringLiteral("aiKeyCode"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("ai.createKey")));
    dialog->setText(widgets::catalogText(QStringLiteral("ai.totpText")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("apiPage.createKey")));
    // The made key lives here between the answer and the created dialog, and nowhere else.
    auto made = std::make_shared<std::optional<CreatedKey>>();
    // The services are captured by reference, so they must outlive the dialog, whose action runs
    // later.
    frame::FrameServices& services = m_services;
    dialog->setAction([&services, made](const QString& code, const account::CodeDialog::Finish& finish) {
        // The key name is built from the current time on the injected clock, at the moment the
        // code is confirmed.
        const QString name = aiKeyName(services.timers.nowMs());
        services.client.post(QStringLiteral("/api-keys"), aiKeyRequest(name, code),
                             [finish, made, name](const net::RequestResult& result) {
                                 // The slot is filled only when the request succeeds. finish is
                                 // called either way with the result's error.
                                 if (result.ok())
                                     *made = createdKeyFromJson(result.value, name);
                                 finish(result.error);
                             });
    });
    connect(dialog, &account::CodeDialog::succeeded, this, [this, made] {
        // keyCreated is emitted even when no key could be read from the answer, so the list still
        // reloads. A missing key only skips the created dialog.
        emit keyCreated();
        if (!*made)
            return;
        const CreatedKey key = **made;
        // Clearing the slot leaves the key only in the bytes passed to the created dialog. A
        // second succeeded emission would find the slot empty and open nothing.
        made->reset();
        showCreated(keyFileBytes(key, m_addresses), key.expiresAtMs);
    });
    // Closing deletes the code dialog, and with it the action that holds the shared slot.
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->openWithFocus();
    return dialog;
}

void AiCard::showCreated(const QByteArray& keyFile, std::optional<qint64> expiresAtMs)
{
    auto* dialog = new AiKeyDialog(m_services, keyFile, expiresAtMs, window());
    // m_created tracks the newest created dialog. The destroyed handler clears it only if no newer
    // dialog has replaced it in the meantime.
    m_created = dialog;
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    connect(dialog, &QObject::destroyed, this, [this, dialog] {
        if (m_created == dialog)
            m_created = nullptr;
    });
    dialog->open();
    // The save is started right after opening, so the user is asked for the key file at once.
    // Download again in the dialog offers a retry.
    dialog->save();
}

void AiCard::downloadSkill()
{
    const SkillPackage package = buildSkillPackage();
    // The package is a variant: a QString means building failed, and otherwise it holds the zip
    // bytes.
    if (const QString* failure = std::get_if<QString>(&package)) {
        m_services.toasts.show(net::sentence(*failure), widgets::ToastKind::Error);
        return;
    }
    const frame::SaveResult saved = m_services.files.saveBinaryFile(
        QString(kSkillPackageName), std::get<QByteArray>(package), QStringLiteral("application/zip"));
    // Only Failed is reported; any other status passes without a message.
    if (saved.status == frame::SaveStatus::Failed)
        m_services.toasts.show(net::sentence(saved.error), widgets::ToastKind::Error);
}

} // namespace talvo::developer
