/*
 * Shows a skeleton at once, removes the token from the page address, and posts the token a single
 * time to confirm the e-mail change. The reply replaces the content with either the done view or
 * the link error view. The m_alive flag, watched through a weak pointer, drops a reply that
 * arrives after the page is gone.
 */
#include "ui/auth/EmailConfirmPage.h"

#include "ui/auth/AuthRules.h"
#include "ui/auth/LinkErrorView.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/frame/SignInLinks.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Skeleton.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::auth {

EmailConfirmPage::EmailConfirmPage(frame::FrameServices& services, const frame::Location& location, QWidget* parent)
    : SignInPage(services, parent)
{
    setObjectName(QStringLiteral("emailConfirmPage"));
    QVBoxLayout* layout = resetContent();
    layout->addWidget(new widgets::Skeleton(3, layout->parentWidget()));

    // The address is cleaned only when it carried a token. The older query form also logs a
    // warning.
    const AddressToken address = takeAddressToken(location);
    if (address.found) {
        if (address.fromQuery)
            frame::warnAboutQueryToken();
        cleanAddressLater(location, address.cleaned);
    }
    // Replaces the content with the error view; its "send a new link" button goes to the login
    // page.
    auto showError = [this](const net::RequestError& error) {
        QVBoxLayout* errorLayout = resetContent();
        errorLayout->addWidget(new LinkErrorView(
            error, [this] { this->services().router.navigate(frame::routes::kLogin); }, this->services().theme,
            errorLayout->parentWidget()));
    };
    // An absent or all-blank token fails at once with the missing-token error, and no request is
    // made.
    if (address.token.isEmpty()) {
        showError(missingTokenError());
        return;
    }
    // m_alive goes with the page, so the reply's lock fails and a late reply touches nothing.
    std::weak_ptr<bool> alive = m_alive;
    services.client.post(QStringLiteral("/me/email/confirm"), QJsonObject{{"token", address.token}},
                         [this, alive, showError](const net::RequestResult& result) {
                             if (!alive.lock())
                                 return;
                             if (!result.ok()) {
                                 showError(*result.error);
                                 return;
                             }
                             showDone();
                             // The service ended the old sessions: this reload signs out here too.
                             this->services().session.reload();
                         });
}

void EmailConfirmPage::showDone()
{
    // The done view has a heading, a paragraph bound to the catalog text so it follows the locale,
    // and a sign-in button that goes to /login.
    QVBoxLayout* layout = resetContent();
    QWidget* content = layout->parentWidget();
    layout->addWidget(makeHeading(QStringLiteral("auth.emailChanged"), content));
    QLabel* text = makeParagraph(content);
    text->setObjectName(QStringLiteral("emailChangedText"));
    widgets::bindText(text, widgets::catalogText(QStringLiteral("auth.emailChangedText")),
                      [text](const QString& value) { text->setText(value); });
    layout->addWidget(text);
    QPushButton* signIn = widgets::makeButton(widgets::catalogText(QStringLiteral("common.signIn")),
                                              widgets::ButtonVariant::Primary, content);
    signIn->setObjectName(QStringLiteral("toSignIn"));
    connect(signIn, &QPushButton::clicked, this, [this] { services().router.navigate(frame::routes::kLogin); });
    layout->addWidget(signIn);
}

} // namespace talvo::auth
