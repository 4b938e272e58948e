/*
 * Runs the email sign-in and registration screen. showForm builds the address form, send posts the
 * address to /auth/login or /auth/register, and a success swaps the content for showCheckInbox,
 * where sending can be repeated or the form brought back. The typed address, the tried flag, the
 * request error and the sending flag live in members, so both views can be rebuilt from them.
 * Whenever the session has a user and this page is still the router's current location,
 * leaveWhenSignedIn navigates away to a next member that starts with a slash, or else to the
 * chart.
 */
#include "ui/auth/LoginPage.h"

#include "ui/auth/AuthRules.h"
#include "ui/auth/RichLinks.h"
#include "ui/core/LocalStore.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/HelpLinks.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/ThemeManager.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace talvo::auth {

namespace {

// The user guide, with the language only when the user has chosen one.
QString guideUrl(frame::FrameServices& services)
{
    // helpPageUrl gets the stored value or an empty string. The ?lang= part is then cut off when
    // nothing is stored or the stored value is not a supported locale.
    const std::optional<QString> stored = services.store.text(i18n::kStoredLocaleKey);
    QString url = frame::helpPageUrl(frame::HelpPage::Guide, stored.value_or(QString()), services.build,
                                     services.client.baseUrl());
    if (!stored || !i18n::isSupportedLocale(*stored))
        url.truncate(url.indexOf(QStringLiteral("?lang=")));
    return url;
}

} // namespace

LoginPage::LoginPage(frame::FrameServices& services, LoginMode mode, const frame::Location& location, QWidget* parent)
    : SignInPage(services, parent)
    , m_mode(mode)
    , m_location(location)
{
    setObjectName(mode == LoginMode::Login ? QStringLiteral("loginPage") : QStringLiteral("registerPage"));
    // Reacts to a sign-in that arrives while either view is shown.
    connect(&services.session, &net::Session::changed, this, &LoginPage::leaveWhenSignedIn);
    showForm();
    // Not while the frame is still placing this page.
    QTimer::singleShot(0, this, &LoginPage::leaveWhenSignedIn);
}

void LoginPage::routeChanged(const frame::RouteMatch&, const frame::Location& location)
{
    // The page stays across route changes, so the stored location is replaced before
    // leaveWhenSignedIn compares it with the router's current one.
    m_location = location;
    leaveWhenSignedIn();
}

void LoginPage::leaveWhenSignedIn()
{
    // A page the frame has already replaced (its deletion still pending) leads nowhere.
    if (!services().session.me() || services().router.current() != m_location)
        return;
    // next is followed only when it starts with a slash. A value without one, or no value, leads
    // to the chart.
    const QString next = m_location.queryValue(QStringLiteral("next"));
    services().router.navigate(next.startsWith(u'/') ? next : QString(frame::routes::kChart), true);
}

void LoginPage::showForm()
{
    // m_checkInbox false makes send refresh this form rather than the inbox error line.
    m_checkInbox = false;
    setWide(false);
    QVBoxLayout* layout = resetContent();
    QWidget* content = layout->parentWidget();
    // The expired-session notice appears only on the login form.
    if (m_mode == LoginMode::Login && services().session.expired()) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(content);
        // Repainted on each theme change, so the warning colour follows the active theme tokens.
        const auto paintIcon = [this, icon] {
            icon->setPixmap(
                widgets::iconPixmap(widgets::IconKind::Warning, widgets::activeTokens().warn, 16, devicePixelRatioF()));
        };
        paintIcon();
        connect(&services().theme, &widgets::ThemeManager::themeChanged, icon, paintIcon);
        auto* text = new QLabel(content);
        text->setObjectName(QStringLiteral("sessionExpired"));
        text->setWordWrap(true);
        widgets::bindText(text, widgets::catalogText(QStringLiteral("auth.sessionExpired")),
                          [text](const QString& value) { text->setText(value); });
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
    const bool login = m_mode == LoginMode::Login;
    layout->addWidget(
        makeHeading(login ? QStringLiteral("auth.signInTitle") : QStringLiteral("auth.registerTitle"), content));
    QLabel* intro = makeParagraph(content);
    widgets::bindText(
        intro, widgets::catalogText(login ? QStringLiteral("auth.signInIntro") : QStringLiteral("auth.registerIntro")),
        [intro](const QString& value) { intro->setText(value); });
    layout->addWidget(intro);

    m_field = new QLineEdit(content);
    m_field->setObjectName(QStringLiteral("emailField"));
    m_field->setPlaceholderText(QStringLiteral("name@example.com"));
    m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // Restores the address typed before, for example after Different email from the inbox view.
    m_field->setText(m_email);
    m_fieldBox = new widgets::LabelledField(widgets::catalogText(QStringLiteral("auth.email")), m_field, content);
    layout->addWidget(m_fieldBox);
    // Each edit updates m_email and re-checks the field. The invalid-address message appears only
    // once a send was tried.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_email = text;
        refreshFieldError();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &LoginPage::send);

    m_sendButton = widgets::makeButton(
        widgets::catalogText(login ? QStringLiteral("auth.sendSignInLink") : QStringLiteral("auth.sendLink")),
        widgets::ButtonVariant::Primary, content);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    connect(m_sendButton, &QPushButton::clicked, this, &LoginPage::send);
    layout->addWidget(m_sendButton);

    QLabel* links = login
                        ? makeLinkLine(QStringLiteral("auth.noAccount"),
                                       {{"create", "auth.createOne"}, {"plans", "auth.plans"}, {"help", "common.help"}},
                                       services().theme, content)
                        : makeLinkLine(QStringLiteral("auth.registered"),
                                       {{"signIn", "common.signIn"}, {"plans", "auth.plans"}, {"help", "common.help"}},
                                       services().theme, content);
    links->setObjectName(QStringLiteral("authLinks"));
    // The names match those given to makeLinkLine above. Only help leaves the app, opening
    // guideUrl outside it.
    connect(links, &QLabel::linkActivated, this, [this](const QString& name) {
        if (name == u"create")
            services().router.navigate(frame::routes::kRegister);
        else if (name == u"signIn")
            services().router.navigate(frame::routes::kLogin);
        else if (name == u"plans")
            services().router.navigate(frame::routes::kPricing);
        else if (name == u"help")
            services().links.openExternal(guideUrl(services()));
    });
    layout->addWidget(links);

    refreshFieldError();
    focusWhenPlaced(m_field);
}

void LoginPage::refreshFieldError()
{
    // m_fieldBox is null while the inbox view shows, so nothing here runs there.
    if (!m_fieldBox)
        return;
    // The address check once a send was tried, else the last request error.
    if (m_tried && !isEmailAddress(m_email.trimmed()))
        m_fieldBox->setError(widgets::catalogText(QStringLiteral("auth.emailInvalid")));
    else if (m_requestError)
        m_fieldBox->setError(widgets::fixedText(*m_requestError));
    else
        m_fieldBox->clearError();
    // The send button stays disabled while a request is pending.
    m_sendButton->setEnabled(!m_sending);
}

void LoginPage::send()
{
    // Ignored while a request is out, so Return and the button cannot post twice.
    if (m_sending)
        return;
    m_tried = true;
    const QString email = m_email.trimmed();
    // No request for an invalid address; with m_tried now set, the field shows the invalid
    // message.
    if (!isEmailAddress(email)) {
        refreshFieldError();
        return;
    }
    m_sending = true;
    m_requestError.reset();
    // From the inbox view, Send again is disabled and its error line emptied. On the form, the
    // refresh disables the send button and clears the old error.
    if (m_checkInbox) {
        m_sendAgain->setEnabled(false);
        showError(m_inboxError, {});
    } else {
        refreshFieldError();
    }
    const QString path = m_mode == LoginMode::Login ? QStringLiteral("/auth/login") : QStringLiteral("/auth/register");
    // The callback checks this weak copy of m_alive before touching any member, and returns at
    // once if it can no longer be locked.
    std::weak_ptr<bool> alive = m_alive;
    services().client.post(path, QJsonObject{{"email", email}, {"client", net::clientKind(services().build)}},
                           [this, alive](const net::RequestResult& result) {
                               if (!alive.lock())
                                   return;
                               m_sending = false;
                               if (!result.ok())
                                   m_requestError = net::errorText(*result.error);
                               // In the inbox view, success only re-enables Send again and a
                               // failure shows in its line. On the form, success moves to the
                               // inbox view and a failure shows under the field.
                               if (m_checkInbox) {
                                   m_sendAgain->setEnabled(true);
                                   showError(m_inboxError, m_requestError.value_or(QString()));
                               } else if (result.ok()) {
                                   showCheckInbox();
                               } else {
                                   refreshFieldError();
                               }
                           });
}

void LoginPage::showCheckInbox()
{
    m_checkInbox = true;
    // Cleared so that refreshFieldError stops touching the form's field while this view shows.
    m_fieldBox = nullptr;
    QVBoxLayout* layout = resetContent();
    QWidget* content = layout->parentWidget();
    layout->addWidget(makeHeading(QStringLiteral("auth.checkInbox"), content));
    QLabel* text = makeParagraph(content);
    text->setObjectName(QStringLiteral("sentText"));
    text->setTextFormat(Qt::RichText);
    const QString email = m_email.trimmed();
    const bool login = m_mode == LoginMode::Login;
    const bool desktop = services().build == net::BuildKind::Desktop;
    // Rebuilt on each locale change. The email placeholder becomes the escaped address in bold
    // monospace, all catalogue text is HTML-escaped, and desktop builds add the auth.sentApp
    // sentence before auth.sentOnce.
    widgets::onLocaleChange(text, [text, email, login, desktop] {
        const QString address =
            QStringLiteral("<b style=\"font-family:'Geist Mono',monospace;\">%1</b>").arg(email.toHtmlEscaped());
        QString html;
        for (const i18n::TemplatePiece& piece :
             i18n::richText(login ? QStringLiteral("auth.sentLogin") : QStringLiteral("auth.sentRegister"),
                            {QStringLiteral("email")}))
            html += piece.isPlaceholder() ? address : piece.text.toHtmlEscaped();
        if (desktop)
            html += u' ' + i18n::text(QStringLiteral("auth.sentApp")).toHtmlEscaped();
        html += u' ' + i18n::text(QStringLiteral("auth.sentOnce")).toHtmlEscaped();
        text->setText(html);
    });
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout;
    m_sendAgain = widgets::makeButton(widgets::catalogText(QStringLiteral("auth.sendAgain")),
                                      widgets::ButtonVariant::Default, content);
    m_sendAgain->setObjectName(QStringLiteral("sendAgain"));
    connect(m_sendAgain, &QPushButton::clicked, this, &LoginPage::send);
    auto* different = widgets::makeButton(widgets::catalogText(QStringLiteral("auth.differentEmail")),
                                          widgets::ButtonVariant::Ghost, content);
    different->setObjectName(QStringLiteral("differentEmail"));
    // Clears the request error and the tried flag, so the form comes back with the old address but
    // no message.
    connect(different, &QPushButton::clicked, this, [this] {
        m_requestError.reset();
        m_tried = false;
        showForm();
    });
    buttons->addWidget(m_sendAgain);
    buttons->addWidget(different);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Failures of Send again are reported on this line, since no field shows in this view.
    m_inboxError = makeErrorLine(content);
    layout->addWidget(m_inboxError);
}

} // namespace talvo::auth
