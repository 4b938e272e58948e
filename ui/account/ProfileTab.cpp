/*
 * Builds the profile tab from three cards (profile, chart views, data) and keeps their controls in
 * step with the session. refresh() redraws everything from the session user, the locally saved
 * chart views and the current locale, and runs whenever the session changes, the locale changes or
 * a save finishes. Language and notification saves go to the "/me" endpoint one at a time: setBusy
 * guards them, and the tab is touched again only after the m_alive token is checked. Export
 * fetches "/me/export" and hands the text to the file service. Deletion runs through a code dialog
 * that signs out and routes to login.
 */
#include "ui/account/ProfileTab.h"

#include "ui/account/AccountCards.h"
#include "ui/account/AccountExport.h"
#include "ui/account/CodeDialog.h"
#include "ui/drawing/view/SavedChartViews.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::account {

namespace {

// Icon markup drawn in currentColor, so svgPixmap can tint it with the theme's text colour.
const QString kDownloadIcon =
    QStringLiteral(R"(<path d="M12 4v11m-5-5 5 5 5-5M5 20h14" fill="none" stroke="currentColor" stroke-width="2" )"
                   R"(stroke-linecap="round" stroke-linejoin="round"/>)");
constexpr int kIconPx = 14;

// Only the two locales offered by the language box are accepted, both for a new choice and for
// reverting to the previous one.
bool isSupportedLocale(const QString& locale)
{
    return locale == QStringLiteral("en") || locale == QStringLiteral("hu");
}

// A switch with its label and the explaining line under it.
QWidget* switchRow(widgets::Switch* toggle, const QString& labelKey, const QString& textKey, QWidget* parent)
{
    // The switch spans both grid rows in column 0, top-aligned. The label sits in row 0 and the
    // muted explanation in row 1 of column 1, which takes all the spare width.
    auto* row = new QWidget(parent);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace12Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace2Px);
    // The switch is created without a parent by its caller, so the row takes ownership here.
    toggle->setParent(row);
    toggle->setLabel(widgets::catalogText(labelKey));
    grid->addWidget(toggle, 0, 0, 2, 1, Qt::AlignTop);
    auto* label = makeText(widgets::catalogText(labelKey), row, QString());
    grid->addWidget(label, 0, 1);
    grid->addWidget(makeText(widgets::catalogText(textKey), row, QStringLiteral("muted")), 1, 1);
    grid->setColumnStretch(1, 1);
    return row;
}

// A button with its explaining text beside it.
QWidget* actionRow(QPushButton* button, const QString& textKey, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    // The button is reparented into the row so it lives and is laid out with it. The text gets
    // stretch 1 and so absorbs the extra width.
    button->setParent(row);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    layout->addWidget(makeText(widgets::catalogText(textKey), row), 1);
    return row;
}

} // namespace

ProfileTab::ProfileTab(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("profileTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace16Px);
    layout->addWidget(makeProfileCard());
    layout->addWidget(makeViewsCard());
    layout->addWidget(makeDataCard());
    // Any change to the signed-in user, such as a reload after a save or a sign-out, redraws the
    // tab.
    connect(&m_services.session, &net::Session::changed, this, [this] { refresh(); });
    // Called only after all three cards exist, because refresh writes into their labels, combo box
    // and switch.
    refresh();
}

QWidget* ProfileTab::makeProfileCard()
{
    const Card card = makeCard(QStringLiteral("account.profile.title"), this);
    m_email = new QLabel(card.frame);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setProperty("mono", true);
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* emailField =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("account.email")), m_email, card.frame);
    emailField->setHint(widgets::catalogText(QStringLiteral("account.emailHint")));
    card.layout->addWidget(emailField);

    m_language = new QComboBox(card.frame);
    m_language->setObjectName(QStringLiteral("language"));
    m_language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    m_language->addItem(QStringLiteral("Magyar"), QStringLiteral("hu"));
    m_language->setMaximumWidth(widgets::metrics::kSidePanelWidthPx);
    auto* languageField =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("account.language")), m_language, card.frame);
    languageField->setHint(widgets::catalogText(QStringLiteral("account.languageHint")));
    card.layout->addWidget(languageField);
    // activated fires only on a user choice, not on setCurrentIndex. refresh() can therefore
    // select the current locale without starting another save.
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { changeLanguage(m_language->itemData(index).toString()); });

    card.layout->addSpacing(widgets::metrics::kSpace8Px);
    card.layout->addWidget(makeTitle(QStringLiteral("account.notifications"), card.frame));
    // This switch is fixed on and disabled, and nothing stores it. Only the product-updates switch
    // below is saved.
    auto* security = new widgets::Switch;
    security->setObjectName(QStringLiteral("securityEmails"));
    security->setChecked(true);
    security->setEnabled(false);
    card.layout->addWidget(switchRow(security, QStringLiteral("account.securityEmails"),
                                     QStringLiteral("account.securityEmailsText"), card.frame));
    m_productUpdates = new widgets::Switch;
    m_productUpdates->setObjectName(QStringLiteral("productUpdates"));
    card.layout->addWidget(switchRow(m_productUpdates, QStringLiteral("account.productUpdates"),
                                     QStringLiteral("account.productUpdatesText"), card.frame));
    connect(m_productUpdates, &widgets::Switch::clicked, this, [this](bool on) { setProductUpdates(on); });
    return card.frame;
}

QWidget* ProfileTab::makeViewsCard()
{
    const Card card = makeCard(QStringLiteral("account.views.title"), this);
    card.layout->addWidget(makeText(widgets::catalogText(QStringLiteral("account.views.text")), card.frame));
    m_resetViews = widgets::makeButton(widgets::catalogText(QStringLiteral("account.views.reset")),
                                       widgets::ButtonVariant::Default, card.frame);
    m_resetViews->setObjectName(QStringLiteral("resetViews"));
    auto* row = new QHBoxLayout;
    row->setSpacing(widgets::metrics::kSpace12Px);
    row->addWidget(m_resetViews, 0, Qt::AlignVCenter);
    m_viewsText = new QLabel(card.frame);
    m_viewsText->setObjectName(QStringLiteral("viewsText"));
    m_viewsText->setWordWrap(true);
    m_viewsText->setProperty("tone", QStringLiteral("muted"));
    row->addWidget(m_viewsText, 1);
    card.layout->addLayout(row);
    connect(m_resetViews, &QPushButton::clicked, this, [this] { resetChartViews(); });
    // The views text is built from translated templates in refresh(), so a locale change redraws
    // it. The label is the connection's context, so the link lives only as long as the label does.
    widgets::onLocaleChange(m_viewsText, [this] { refresh(); });
    return card.frame;
}

QWidget* ProfileTab::makeDataCard()
{
    const Card card = makeCard(QStringLiteral("account.data.title"), this);
    m_export = widgets::makeButton(widgets::catalogText(QStringLiteral("account.data.export")),
                                   widgets::ButtonVariant::Default, card.frame);
    m_export->setObjectName(QStringLiteral("exportData"));
    // The pixmap is rendered with the theme's text colour and the screen's pixel ratio baked in.
    // The theme-change handler below must therefore redraw it.
    m_export->setIcon(
        QIcon(widgets::svgPixmap(kDownloadIcon, m_services.theme.tokens().text, kIconPx, devicePixelRatioF())));
    // m_export is the context object, so this handler stops when the button is destroyed.
    connect(&m_services.theme, &widgets::ThemeManager::themeChanged, m_export, [this] {
        m_export->setIcon(
            QIcon(widgets::svgPixmap(kDownloadIcon, m_services.theme.tokens().text, kIconPx, devicePixelRatioF())));
    });
    card.layout->addWidget(actionRow(m_export, QStringLiteral("account.data.exportText"), card.frame));
    m_delete = widgets::makeButton(widgets::catalogText(QStringLiteral("account.data.delete")),
                                   widgets::ButtonVariant::Danger, card.frame);
    m_delete->setObjectName(QStringLiteral("deleteAccount"));
    card.layout->addWidget(actionRow(m_delete, QStringLiteral("account.data.deleteText"), card.frame));
    connect(m_export, &QPushButton::clicked, this, [this] { exportData(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { askToDelete(); });
    return card.frame;
}

void ProfileTab::refresh()
{
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    // With no signed-in user the address is blank and the product-updates switch reads off.
    m_email->setText(me ? me->email : QString());
    // If the current locale is not one of the box's items, findData returns -1 and the box keeps
    // its previous selection.
    const int index = m_language->findData(i18n::locale());
    if (index >= 0)
        m_language->setCurrentIndex(index);
    m_productUpdates->setChecked(me && me->productUpdates);
    // The saved views are read from the local store on every refresh rather than cached. For
    // example, two saved time frames give their two names joined with ", " in the "list"
    // placeholder. With none saved, the reset button is disabled.
    const QList<market::TimeFrame> saved = view::SavedChartViews(m_services.store).savedTimeFrames();
    m_resetViews->setEnabled(!saved.isEmpty());
    if (saved.isEmpty()) {
        m_viewsText->setText(i18n::text(QStringLiteral("account.views.none")));
    } else {
        QStringList names;
        for (market::TimeFrame tf : saved)
            names << market::timeFrameText(tf);
        m_viewsText->setText(
            i18n::text(QStringLiteral("account.views.own"), {{"list", names.join(QStringLiteral(", "))}}));
    }
}

void ProfileTab::setBusy(bool busy)
{
    // Both controls that start a "/me" PATCH are disabled while one is in flight. The handlers
    // also return early on m_busy, so only one such request runs at a time.
    m_busy = busy;
    m_language->setEnabled(!busy);
    m_productUpdates->setEnabled(!busy);
}

void ProfileTab::changeLanguage(const QString& locale)
{
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    // Ignored while another save runs, when no user is signed in, or for a locale outside en/hu.
    if (m_busy || !me || !isSupportedLocale(locale))
        return;
    // The account's stored locale is kept so a failed save can switch the interface back to it.
    const QString previous = me->locale;
    // The locale changes locally before the request is sent. The request only makes it stick in
    // the account.
    i18n::chooseLocale(m_services.store, locale);
    setBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    frame::FrameServices& services = m_services;
    // The callback reaches the services through a captured reference rather than through the tab.
    // The revert, the toast and the session reload therefore run even if the tab is gone by then.
    services.client.patch(QStringLiteral("/me"), QJsonObject{{"locale", locale}},
                          [this, alive, &services, previous](const net::RequestResult& result) {
                              if (!result.ok()) {
                                  // If the previous locale is not en or hu (for example empty),
                                  // the new locale stays despite the failure.
                                  if (isSupportedLocale(previous))
                                      i18n::chooseLocale(services.store, previous);
                                  services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
                              } else {
                                  services.session.reload();
                                  services.toasts.show(i18n::text(QStringLiteral("common.saved")));
                              }
                              // Everything below touches the tab's own widgets, so it runs only
                              // while the tab's m_alive token still exists.
                              if (!alive.lock())
                                  return;
                              setBusy(false);
                              refresh();
                          });
}

void ProfileTab::setProductUpdates(bool on)
{
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    // Same guards as changeLanguage: one save at a time, and only for a signed-in user.
    if (m_busy || !me)
        return;
    // The whole object goes back: members this client does not know are kept.
    QJsonObject notify = me->notify;
    notify.insert(QStringLiteral("product_updates"), on);
    setBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    frame::FrameServices& services = m_services;
    services.client.patch(QStringLiteral("/me"), QJsonObject{{"notify", notify}},
                          [this, alive, &services](const net::RequestResult& result) {
                              // On failure the session is not reloaded. The refresh below then
                              // sets the switch back from the unchanged session user.
                              if (!result.ok()) {
                                  services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
                              } else {
                                  services.session.reload();
                                  services.toasts.show(i18n::text(QStringLiteral("common.saved")));
                              }
                              if (!alive.lock())
                                  return;
                              setBusy(false);
                              refresh();
                          });
}

void ProfileTab::resetChartViews()
{
    // Clears the locally kept views synchronously. The refresh then disables the reset button and
    // shows the "none" text.
    view::SavedChartViews(m_services.store).resetAll();
    m_services.toasts.show(i18n::text(QStringLiteral("account.views.resetDone")));
    refresh();
}

void ProfileTab::exportData()
{
    // Disabled until the answer arrives, so only one export request runs at a time. If the tab
    // dies first, the button is never re-enabled, which is harmless because it is gone too.
    m_export->setEnabled(false);
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.get(QStringLiteral("/me/export"), {}, {}, [this, alive](const net::RequestResult& result) {
        if (!alive.lock())
            return;
        m_export->setEnabled(true);
        if (!result.ok()) {
            m_services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
            return;
        }
        // exportText turns the JSON answer into the bytes written to kExportFileName.
        const QByteArray text = exportText(result.value);
        // The system dialog and an atomic write on the desktop, a download on the web.
        const frame::SaveResult saved =
            m_services.files.saveBinaryFile(kExportFileName, text, QStringLiteral("application/json"));
        // Only a failed save is reported. Any other status, such as the user cancelling the
        // dialog, passes silently.
        if (saved.status == frame::SaveStatus::Failed)
            m_services.toasts.show(saved.error, widgets::ToastKind::Error);
    });
}

CodeDialog* ProfileTab::askToDelete()
{
    // Parented to the top-level window rather than the tab. The action and the success handler
    // capture only the services, not the tab.
    auto* dialog = new CodeDialog(window(), widgets::ButtonVariant::Danger);
    dialog->setTitle(widgets::catalogText(QStringLiteral("account.delete.title")));
    dialog->setText(widgets::catalogText(QStringLiteral("account.delete.text")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("account.data.delete")));
    frame::FrameServices& services = m_services;
    // The dialog calls this with the entered code. finish receives the request's error, which is
    // empty on success, so the dialog can show the error or report success.
    dialog->setAction([&services](const QString& code, const CodeDialog::Finish& finish) {
        services.client.del(QStringLiteral("/me"), QJsonObject{{"totp", code}},
                            [finish](const net::RequestResult& result) { finish(result.error); });
    });
    // After a successful deletion the session is signed out and the router goes to the login
    // route, whatever the sign-out result is.
    connect(dialog, &CodeDialog::succeeded, &services.session, [&services] {
        services.session.signOut([&services](const std::optional<net::RequestError>&) {
            services.router.navigate(frame::routes::kLogin, true);
        });
    });
    // Each dialog deletes itself once closed. The returned pointer is valid only until then.
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->openWithFocus();
    return dialog;
}

} // namespace talvo::account
