/*
 * Drives the frame's sign-in pages the way a person would. `signIn` opens /login and sends the
 * link, fetches the link from the development mailbox through the frame's own client, and hands it
 * to a `DeepLinkListener`. It then waits for the link flow to settle and either sets up an
 * authenticator or verifies with a computed code. Each wait goes through `waitFor`, which steps
 * the manual timers by zero while polling. Each step that goes wrong returns `fail(...)`, which
 * records the step's name for `problem()`. `m_keys` and `m_lastSteps` outlive a single `signIn`,
 * so a later sign-in of the same user verifies with the key learnt when it was set up.
 */
#include "tests/support/MailboxSignIn.h"

#include "devservice/Totp.h"
#include "ui/auth/LinkFlow.h"
#include "ui/auth/LinkPage.h"
#include "ui/auth/LoginPage.h"
#include "ui/auth/SetUpView.h"
#include "ui/core/ManualTimers.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/DeepLinkListener.h"
#include "ui/frame/Router.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/CodeInput.h"

#include <QCheckBox>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <optional>

namespace talvo::testing {

namespace {

auth::LinkPage* linkPageOf(frame::AppFrame& frame)
{
    // Null whenever the current page is not a link page; the final wait of `signIn` relies on this
    // to see that the frame has left it.
    return qobject_cast<auth::LinkPage*>(frame.currentPage());
}

// The current page only: a page being replaced may still exist until the event loop runs.
template <typename T> T* findOnPage(frame::AppFrame& frame, const QString& name)
{
    return frame.currentPage() ? frame.currentPage()->findChild<T*>(name) : nullptr;
}

} // namespace

MailboxSignIn::MailboxSignIn(frame::AppFrame& frame, core::ManualTimers& timers)
    : m_frame(frame)
    , m_timers(timers)
    , m_links(std::make_unique<frame::DeepLinkListener>(frame.services().router, net::BuildKind::Desktop))
{
}

MailboxSignIn::~MailboxSignIn() = default;

bool MailboxSignIn::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    // Answers the pipeline defers to a later timer turn are let through; time itself stands still.
    return QTest::qWaitFor(
        [&] {
            // Fires the timers that are already due without moving the manual clock forward.
            m_timers.advance(0);
            return done();
        },
        timeoutMs);
}

bool MailboxSignIn::fail(const QString& step)
{
    m_problem = step;
    return false;
}

QString MailboxSignIn::newestLink(const QString& email)
{
    std::optional<net::RequestResult> result;
    m_frame.services().client.request(
        "GET", QStringLiteral("/dev/mailbox"),
        net::RequestOptions{net::Query{{QStringLiteral("to"), email}}, std::nullopt, {}, false, std::nullopt},
        [&](const net::RequestResult& r) { result = r; });
    if (!waitFor([&] { return result.has_value(); }))
        return {};
    const QJsonArray mails = result->value.toObject().value("mails").toArray();
    // The mailbox's last entry is taken as the newest. The result is empty when the answer has no
    // mails or no `mails` array.
    return mails.isEmpty() ? QString() : mails.last().toObject().value("link").toString();
}

bool MailboxSignIn::sendLink(const QString& email)
{
    m_frame.services().router.navigate(QStringLiteral("/login"));
    auto* field = findOnPage<QLineEdit>(m_frame, QStringLiteral("emailField"));
    auto* send = findOnPage<QPushButton>(m_frame, QStringLiteral("sendButton"));
    if (!field || !send)
        return fail(QStringLiteral("no e-mail field on /login"));
    field->setText(email);
    send->click();
    // The send counts as done only once the login page shows its check-your-inbox state.
    return waitFor([&] {
               auto* page = qobject_cast<auth::LoginPage*>(m_frame.currentPage());
               return page && page->showsCheckInbox();
           }) ||
           fail(QStringLiteral("the link was not sent"));
}

QString MailboxSignIn::nextCode(const QString& email)
{
    const std::optional<QByteArray> key = devservice::base32Decode(m_keys.value(email));
    // Gives an empty code when the stored key does not decode, for example for a user this helper
    // never set up.
    if (!key)
        return {};
    // A code is accepted once: a second sign-in within the same 30 s takes the next step's.
    const qint64 now = devservice::totpStepAt(QDateTime::currentMSecsSinceEpoch());
    // Example: if the current step is 100 and this user was last given step 100, the code is for
    // 101; if the last step given was 98, it is for 100.
    const qint64 step = m_lastSteps.contains(email) ? std::max(now, m_lastSteps.value(email) + 1) : now;
    m_lastSteps.insert(email, step);
    return devservice::totpCode(*key, step);
}

bool MailboxSignIn::enrol(const QString& email)
{
    auto* setUp = findOnPage<auth::SetUpView>(m_frame, QStringLiteral("setUp"));
    if (!setUp || !waitFor([&] { return !setUp->manualKeyText().isEmpty(); }))
        return fail(QStringLiteral("no authenticator key shown"));
    m_keys.insert(email, setUp->manualKeyText());
    // A new key starts a new history, so the steps given under an older key no longer hold the
    // next code back.
    m_lastSteps.remove(email);
    setUp->codeInput()->paste(nextCode(email));
    const auto atCodes = [&] {
        auth::LinkPage* page = linkPageOf(m_frame);
        // The flow must also be idle, so the recovery-codes view exists before its widgets are
        // looked up.
        return page && page->flow()->state() == auth::LinkState::Codes && !page->flow()->busy();
    };
    if (!waitFor(atCodes))
        return fail(QStringLiteral("the set-up code was refused"));
    auto* saved = findOnPage<QCheckBox>(m_frame, QStringLiteral("savedCodes"));
    auto* finish = findOnPage<QPushButton>(m_frame, QStringLiteral("finishCodes"));
    if (!saved || !finish)
        return fail(QStringLiteral("no recovery codes view"));
    // The box is ticked before `finish` is clicked. The method then returns without waiting; the
    // final wait in `signIn` checks the outcome.
    saved->setChecked(true);
    finish->click();
    return true;
}

bool MailboxSignIn::verify(const QString& email)
{
    // Verification needs the key learnt by `enrol`, because the code is computed from it.
    if (!m_keys.contains(email))
        return fail(QStringLiteral("the user has an authenticator this helper did not set up"));
    auth::LinkPage* page = linkPageOf(m_frame);
    auto* input = page ? page->findChild<widgets::CodeInput*>() : nullptr;
    if (!input)
        return fail(QStringLiteral("no code input"));
    input->paste(nextCode(email));
    return true;
}

bool MailboxSignIn::signIn(const QString& email)
{
    // Clears the problem from an earlier attempt, so `problem()` only names a step of this one.
    m_problem.clear();
    if (!sendLink(email))
        return false;
    const QString link = newestLink(email);
    // The link that was found, possibly empty, goes into the message so the test can show what the
    // mailbox gave.
    if (!link.startsWith(QStringLiteral("talvo://auth/link#token=")))
        return fail(QStringLiteral("no link in the mailbox: ") + link);
    m_links->handle({link});
    const auto settled = [&] {
        auth::LinkPage* page = linkPageOf(m_frame);
        if (!page || page->flow()->busy())
            return false;
        const auth::LinkState state = page->flow()->state();
        // These three states end the link's check; the flow must also be idle before the state is
        // read.
        return state == auth::LinkState::Enroll || state == auth::LinkState::Verify || state == auth::LinkState::Error;
    };
    if (!waitFor(settled))
        return fail(QStringLiteral("the link was not verified"));
    const auth::LinkState state = linkPageOf(m_frame)->flow()->state();
    if (state == auth::LinkState::Error)
        return fail(QStringLiteral("the link was refused"));
    // Enroll means the user has no authenticator yet. Any other settled state here is Verify,
    // because Error has already returned.
    if (!(state == auth::LinkState::Enroll ? enrol(email) : verify(email)))
        return false;
    net::Session& session = m_frame.services().session;
    // Signed in means the session has the user and the frame has moved off the link page.
    return waitFor([&] { return session.me().has_value() && !linkPageOf(m_frame); }) ||
           fail(QStringLiteral("not signed in after the code"));
}

} // namespace talvo::testing
