/*
 * Drives the link verification screen. begin reads the token and the app flag from the address,
 * builds a fresh LinkFlow and starts it, and every changed signal from that flow lands in render.
 * render rebuilds the content only when the flow's state differs from the one last shown.
 * Otherwise it runs m_refresh, the closure the current view left behind, which updates buttons and
 * error lines in place. Each show method wires its widgets straight to LinkFlow calls, so user
 * input goes to the flow and comes back only through changed and codeRejected.
 */
#include "ui/auth/LinkPage.h"

#include "ui/auth/AuthRules.h"
#include "ui/auth/LinkErrorView.h"
#include "ui/auth/RecoveryCodesView.h"
#include "ui/auth/SetUpView.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/frame/SignInLinks.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/Skeleton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::auth {

LinkPage::LinkPage(frame::FrameServices& services, const frame::Location& location, QWidget* parent)
    : SignInPage(services, parent)
{
    setObjectName(QStringLiteral("linkPage"));
    begin(location);
}

void LinkPage::routeChanged(const frame::RouteMatch&, const frame::Location& location)
{
    // A new link while the screen shows (a second start): start over with its token. The same
    // token again (the address not yet cleaned when the session changes) keeps the flow.
    const AddressToken address = takeAddressToken(location);
    // m_flow is never null here, because the constructor has already run begin.
    if (address.found && address.token != m_flow->token())
        begin(location);
}

void LinkPage::begin(const frame::Location& location)
{
    // Runs from the constructor and from routeChanged. Each call replaces m_flow, which destroys
    // the previous flow and, with it, its connection to render.
    const AddressToken address = takeAddressToken(location);
    if (address.found) {
        if (address.fromQuery)
            frame::warnAboutQueryToken();
        // The token leaves the address at once; the screen keeps it.
        cleanAddressLater(location, address.cleaned);
    }
    // wantsApp is true only for the exact value 1; any other value, or no app member, gives false.
    const bool wantsApp = addressMember(location, QStringLiteral("app")) == u"1";
    m_flow = std::make_unique<LinkFlow>(
        LinkFlow::Deps{services().client, services().session, services().router, services().build}, address.token,
        wantsApp);
    // Clearing m_shown makes render rebuild even when the new flow starts in the same state as the
    // old one. Clearing m_openedApp lets the new token open the app once more.
    m_shown.reset();
    m_openedApp = false;
    connect(m_flow.get(), &LinkFlow::changed, this, &LinkPage::render);
    // The connection is made before start, so any changed emitted by start already reaches render.
    m_flow->start();
}

void LinkPage::render()
{
    const LinkState state = m_flow->state();
    // Same state as last shown: the widgets, and anything typed into them, are kept and only
    // refreshed. For example, busy turning false in Verify re-enables Sign in without emptying the
    // code boxes.
    if (m_shown == state) {
        if (m_refresh)
            m_refresh();
        return;
    }
    m_shown = state;
    // The previous view's closure refers to that view's widgets, so it is dropped before the new
    // view is built. OpenInApp, Verifying, Error and Codes leave it empty.
    m_refresh = nullptr;
    // Only the two set-up states get the wide layout.
    setWide(state == LinkState::Enroll || state == LinkState::EnrollRecovery);
    QVBoxLayout* layout = resetContent();
    QWidget* content = layout->parentWidget();
    switch (state) {
    case LinkState::OpenInApp: showOpenInApp(); break;
    case LinkState::Verifying: layout->addWidget(new widgets::Skeleton(3, content)); break;
    case LinkState::Error:
        // LinkErrorView gets a retry action only when the flow allows one. Its other action
        // navigates to the login route directly, not through LinkFlow::backToSignIn.
        layout->addWidget(new LinkErrorView(
            *m_flow->error(), [this] { services().router.navigate(frame::routes::kLogin); }, services().theme, content,
            m_flow->canRetry() ? std::function<void()>([flow = m_flow.get()] { flow->retry(); }) : nullptr));
        break;
    case LinkState::Verify: showCodeEntry(); break;
    case LinkState::Recovery: showRecovery(); break;
    case LinkState::Enroll:
    case LinkState::EnrollRecovery: {
        // SetUpView reads the flow itself. Changes within one set-up state reach it through
        // refresh, while moving between Enroll and EnrollRecovery changes the state and so
        // rebuilds it.
        auto* view = new SetUpView(services(), *m_flow, content);
        layout->addWidget(view);
        m_refresh = [view] { view->refresh(); };
        break;
    }
    case LinkState::Codes: {
        auto* view = new RecoveryCodesView(services(), m_flow->recoveryCodes(),
                                           widgets::catalogText(QStringLiteral("auth.continue")), content);
        // The view's finish click goes straight to the flow, which leaves the screen from Codes.
        connect(view, &RecoveryCodesView::finishClicked, m_flow.get(), &LinkFlow::finish);
        layout->addWidget(view);
        break;
    }
    }
}

void LinkPage::showOpenInApp()
{
    QVBoxLayout* layout = static_cast<QVBoxLayout*>(resetContent());
    QWidget* content = layout->parentWidget();
    layout->addWidget(makeHeading(QStringLiteral("auth.openInApp"), content));
    QLabel* text = makeParagraph(content);
    widgets::bindText(text, widgets::catalogText(QStringLiteral("auth.openInAppText")),
                      [text](const QString& value) { text->setText(value); });
    layout->addWidget(text);
    // Built from the token even when it is empty. The automatic open below is skipped then, but
    // the button still uses this link.
    const QString appLink = frame::appLinkFor(m_flow->token());
    QPushButton* open = widgets::makeButton(widgets::catalogText(QStringLiteral("auth.openInApp")),
                                            widgets::ButtonVariant::Primary, content);
    open->setObjectName(QStringLiteral("openInApp"));
    // The app's own scheme, not an outside page: the system hands it to the installed app.
    connect(open, &QPushButton::clicked, this, [this, appLink] { services().links.openAppLink(appLink); });
    layout->addWidget(open);
    QPushButton* browser = widgets::makeButton(widgets::catalogText(QStringLiteral("auth.continueInBrowser")),
                                               widgets::ButtonVariant::Ghost, content);
    browser->setObjectName(QStringLiteral("continueInBrowser"));
    connect(browser, &QPushButton::clicked, m_flow.get(), &LinkFlow::continueInBrowser);
    layout->addWidget(browser);
    // The app is opened without a click at most once per flow, and only with a token. Showing
    // OpenInApp again for the same flow leaves opening to the button.
    if (!m_openedApp && !m_flow->token().isEmpty()) {
        m_openedApp = true;
        services().links.openAppLink(appLink);
    }
}

void LinkPage::showCodeEntry()
{
    QVBoxLayout* layout = resetContent();
    QWidget* content = layout->parentWidget();
    layout->addWidget(makeHeading(QStringLiteral("auth.enterCode"), content));
    QLabel* text = makeParagraph(content);
    widgets::bindText(text, widgets::catalogText(QStringLiteral("auth.enterCodeText")),
                      [text](const QString& value) { text->setText(value); });
    layout->addWidget(text);
    auto* code = new widgets::CodeInput(content);
    layout->addWidget(code, 0, Qt::AlignLeft);
    QLabel* error = makeErrorLine(content);
    layout->addWidget(error);
    QPushButton* signIn = widgets::makeButton(widgets::catalogText(QStringLiteral("common.signIn")),
                                              widgets::ButtonVariant::Primary, content);
    signIn->setObjectName(QStringLiteral("signInCode"));
    layout->addWidget(signIn);
    QPushButton* recovery = widgets::makeButton(widgets::catalogText(QStringLiteral("auth.useRecovery")),
                                                widgets::ButtonVariant::Ghost, content);
    recovery->setObjectName(QStringLiteral("useRecovery"));
    layout->addWidget(recovery, 0, Qt::AlignLeft);
    QPushButton* back = widgets::makeButton(widgets::catalogText(QStringLiteral("auth.backToSignIn")),
                                            widgets::ButtonVariant::Ghost, content);
    back->setObjectName(QStringLiteral("backToSignIn"));
    layout->addWidget(back, 0, Qt::AlignLeft);

    LinkFlow* flow = m_flow.get();
    // Recomputes everything that depends on flow state. Sign in needs a complete code and no
    // request in flight, the error line follows inputError, and the boxes lose their error look
    // once inputError is empty again. It runs on each digit typed and on each changed while Verify
    // stays shown.
    m_refresh = [flow, code, error, signIn] {
        signIn->setEnabled(code->isComplete() && !flow->busy());
        showError(error, flow->inputError());
        if (flow->inputError().isEmpty())
            code->setError(false);
    };
    // A complete code submits itself; the Sign in button repeats that submission with the current
    // value.
    connect(code, &widgets::CodeInput::completed, flow, &LinkFlow::submitCode);
    connect(code, &widgets::CodeInput::valueChanged, this, [this] { m_refresh(); });
    connect(signIn, &QPushButton::clicked, flow, [flow, code] { flow->submitCode(code->value()); });
    // A refused code empties and marks the boxes. m_refresh removes the mark once the flow clears
    // inputError.
    connect(flow, &LinkFlow::codeRejected, code, [code] {
        code->clear();
        code->setError(true);
    });
    connect(recovery, &QPushButton::clicked, flow, &LinkFlow::useRecoveryCode);
    connect(back, &QPushButton::clicked, flow, &LinkFlow::backToSignIn);
    // Run once now so the button and error line start in the right state before any input.
    m_refresh();
    focusWhenPlaced(code);
}

void LinkPage::showRecovery()
{
    QVBoxLayout* layout = resetContent();
    QWidget* content = layout->parentWidget();
    layout->addWidget(makeHeading(QStringLiteral("auth.useRecovery"), content));
    QLabel* text = makeParagraph(content);
    widgets::bindText(text, widgets::catalogText(QStringLiteral("auth.recoveryText")),
                      [text](const QString& value) { text->setText(value); });
    layout->addWidget(text);
    auto* input = new QLineEdit(content);
    input->setObjectName(QStringLiteral("recoveryInput"));
    QFont mono(QStringLiteral("Geist Mono"));
    mono.setStyleHint(QFont::Monospace);
    input->setFont(mono);
    // No prediction, no automatic capitals and the sensitive-data hint, so input methods neither
    // alter nor store the code.
    input->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    auto* field = new widgets::LabelledField(widgets::catalogText(QStringLiteral("auth.recoveryCode")), input, content);
    layout->addWidget(field);
    QPushButton* next = widgets::makeButton(widgets::catalogText(QStringLiteral("auth.continue")),
                                            widgets::ButtonVariant::Primary, content);
    next->setObjectName(QStringLiteral("submitRecovery"));
    layout->addWidget(next);
    QPushButton* back = widgets::makeButton(widgets::catalogText(QStringLiteral("auth.backToCode")),
                                            widgets::ButtonVariant::Ghost, content);
    back->setObjectName(QStringLiteral("backToCode"));
    layout->addWidget(back, 0, Qt::AlignLeft);

    LinkFlow* flow = m_flow.get();
    // Continue is enabled only when the trimmed text is non-empty and no request is pending; for
    // example, three spaces keep it off. The field shows inputError as fixed text, or no error
    // when it is empty.
    m_refresh = [flow, input, field, next] {
        next->setEnabled(!input->text().trimmed().isEmpty() && !flow->busy());
        field->setError(flow->inputError().isEmpty() ? widgets::TextSource{} : widgets::fixedText(flow->inputError()));
    };
    connect(input, &QLineEdit::textChanged, this, [this] { m_refresh(); });
    // Return and Continue share this submission. The text is passed as typed, without the trimming
    // used for the enabled check.
    auto submit = [flow, input] { flow->submitRecoveryCode(input->text()); };
    connect(input, &QLineEdit::returnPressed, flow, submit);
    connect(next, &QPushButton::clicked, flow, submit);
    connect(back, &QPushButton::clicked, flow, &LinkFlow::backToCode);
    m_refresh();
    focusWhenPlaced(input);
}

} // namespace talvo::auth
