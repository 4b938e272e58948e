/*
 * Drives a sign-in link through its steps: it verifies the token, then either asks for the
 * authenticator code or sets up a new authenticator. A recovery code can replace the code, after
 * which a new authenticator is set up; the recovery codes are shown after a setup. Finishing
 * reloads the session and opens the chart. Each step posts to the service, and its reply calls
 * enter(), which clears the input error and emits changed so the view can read the state again.
 * m_busy blocks overlapping submissions, and a weak pointer to m_alive drops late replies. A
 * failure moves to the Error state and stores the step to retry.
 */
#include "ui/auth/LinkFlow.h"

#include "ui/auth/AuthRules.h"
#include "ui/auth/LinkVerifications.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/HttpStatus.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"

#include <QJsonArray>
#include <QJsonObject>

namespace talvo::auth {

namespace {
constexpr int kCodeDigits = 6;
} // namespace

// OpenInApp applies only when the app is wanted and the build is not the desktop one. Nothing
// starts until start() is called.
LinkFlow::LinkFlow(Deps deps, QString token, bool wantsApp, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_token(std::move(token))
    , m_state(wantsApp && deps.build != net::BuildKind::Desktop ? LinkState::OpenInApp : LinkState::Verifying)
{
}

LinkFlow::~LinkFlow()
{
    *m_alive = false;
}

void LinkFlow::start()
{
    // In OpenInApp, start only emits changed so the view can offer the choice. continueInBrowser
    // moves on later.
    if (m_state == LinkState::Verifying)
        verify();
    emit changed();
}

void LinkFlow::continueInBrowser()
{
    if (m_state != LinkState::OpenInApp)
        return;
    enter(LinkState::Verifying);
    verify();
}

void LinkFlow::enter(LinkState state)
{
    m_state = state;
    m_inputError.clear();
    emit changed();
}

bool LinkFlow::canRetry() const
{
    // Retry is possible only with a stored step and error, and only when the error is not a link
    // decision.
    return m_state == LinkState::Error && m_retryState && m_error &&
           !isLinkDecision(net::RequestResult::failure(*m_error));
}

void LinkFlow::retry()
{
    if (!canRetry())
        return;
    // The step and error are cleared before entering, so canRetry is false while the new attempt
    // runs.
    const LinkState step = *m_retryState;
    m_retryState.reset();
    m_error.reset();
    enter(step);
    if (step == LinkState::Verifying)
        verify();
    else
        enroll();
}

void LinkFlow::fail(const net::RequestError& error, std::optional<LinkState> retryable)
{
    m_error = error;
    m_retryState = retryable;
    // Clearing busy keeps a failed enrollment from blocking any later action.
    m_busy = false;
    enter(LinkState::Error);
}

void LinkFlow::verify()
{
    // Without a token there is no retry step, so this failure is final.
    if (m_token.isEmpty()) {
        fail(missingTokenError());
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    verifyLinkOnce(m_deps.client, m_token, [this, alive](const net::RequestResult& result) {
        // A reply that arrives after the flow has left Verifying is ignored.
        if (!alive.lock() || m_state != LinkState::Verifying)
            return;
        if (!result.ok()) {
            fail(*result.error, LinkState::Verifying);
            return;
        }
        // A `next` of "totp_enroll" starts enrollment at once. Any other answer waits in Verify
        // for the code.
        const bool mustEnroll = result.value.toObject().value("next").toString() == u"totp_enroll";
        enter(mustEnroll ? LinkState::Enroll : LinkState::Verify);
        if (mustEnroll)
            enroll();
    });
}

void LinkFlow::enroll()
{
    // The old enrollment is cleared, so submitCode refuses until the new QR arrives. The step is
    // captured so a retry goes back to Enroll or EnrollRecovery, whichever failed.
    m_enrollment.reset();
    m_busy = true;
    const LinkState step = m_state;
    std::weak_ptr<bool> alive = m_alive;
    m_deps.client.post(
        QStringLiteral("/auth/totp/enroll"), std::nullopt, [this, alive, step](const net::RequestResult& result) {
            if (!alive.lock())
                return;
            if (!result.ok()) {
                fail(*result.error, step);
                return;
            }
            const QJsonObject answer = result.value.toObject();
            m_enrollment = Enrollment{answer.value("qr_svg").toString(), answer.value("otpauth_uri").toString()};
            m_busy = false;
            emit changed();
        });
}

void LinkFlow::submitCode(const QString& code)
{
    const bool enrolling = m_state == LinkState::Enroll || m_state == LinkState::EnrollRecovery;
    // Only the length is checked (six characters), not that they are digits. The call is also
    // ignored while busy or outside Verify, Enroll and EnrollRecovery.
    if (m_busy || code.size() != kCodeDigits || (m_state != LinkState::Verify && !enrolling))
        return;
    if (enrolling && !m_enrollment)
        return;
    m_busy = true;
    m_inputError.clear();
    emit changed();
    const QString path = enrolling ? QStringLiteral("/auth/totp/confirm") : QStringLiteral("/auth/totp/verify");
    std::weak_ptr<bool> alive = m_alive;
    m_deps.client.post(path, QJsonObject{{"code", code}}, [this, alive, enrolling](const net::RequestResult& result) {
        if (!alive.lock())
            return;
        m_busy = false;
        // A rejected code keeps the state, sets the error text and emits codeRejected, so the view
        // can react to the input.
        if (!result.ok()) {
            m_inputError = codeErrorText(*result.error);
            emit codeRejected();
            emit changed();
            return;
        }
        if (!enrolling) {
            finish();
            return;
        }
        // Only a first setup from Enroll counts; setup after a recovery code does not, so finish
        // sends the locale only for the first.
        m_firstSetUp = m_state == LinkState::Enroll;
        m_recoveryCodes.clear();
        for (const QJsonValue& value : result.value.toObject().value("recovery_codes").toArray())
            m_recoveryCodes << value.toString();
        enter(LinkState::Codes);
    });
}

void LinkFlow::useRecoveryCode()
{
    // The switch between code and recovery code is ignored while a request runs.
    if (m_state == LinkState::Verify && !m_busy)
        enter(LinkState::Recovery);
}

void LinkFlow::backToCode()
{
    if (m_state == LinkState::Recovery && !m_busy)
        enter(LinkState::Verify);
}

void LinkFlow::submitRecoveryCode(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (m_state != LinkState::Recovery || m_busy || trimmed.isEmpty())
        return;
    m_busy = true;
    m_inputError.clear();
    emit changed();
    std::weak_ptr<bool> alive = m_alive;
    m_deps.client.post(QStringLiteral("/auth/recovery"), QJsonObject{{"code", trimmed}},
                       [this, alive](const net::RequestResult& result) {
                           if (!alive.lock())
                               return;
                           m_busy = false;
                           if (!result.ok()) {
                               // A 422 means the recovery code is wrong; every other failure gets
                               // the code texts.
                               m_inputError = result.error->status() == net::http::kUnprocessable
                                                  ? i18n::text(QStringLiteral("auth.wrongRecovery"))
                                                  : codeErrorText(*result.error);
                               emit changed();
                               return;
                           }
                           // An accepted recovery code is followed by setting up a new
                           // authenticator.
                           enter(LinkState::EnrollRecovery);
                           enroll();
                       });
}

void LinkFlow::finish()
{
    // Guards against finishing twice while the session reload is still running.
    if (m_busy)
        return;
    m_busy = true;
    emit changed();
    std::weak_ptr<bool> alive = m_alive;
    auto reloadAndGo = [this, alive] {
        m_deps.session.reload([this, alive](const std::optional<net::CurrentUser>&) {
            if (!alive.lock())
                return;
            m_busy = false;
            emit finished();
            m_deps.router.navigate(frame::routes::kChart, true);
        });
    };
    // Without a first setup the locale is left alone and the session is reloaded at once.
    if (!m_firstSetUp) {
        reloadAndGo();
        return;
    }
    // The account starts in the language the user set up in; a failure changes nothing here.
    m_deps.client.patch(QStringLiteral("/me"), QJsonObject{{"locale", i18n::locale()}},
                        [alive, reloadAndGo](const net::RequestResult&) {
                            if (alive.lock())
                                reloadAndGo();
                        });
}

void LinkFlow::backToSignIn()
{
    // The pending token is dropped before going back, so the sign-in page starts fresh.
    m_deps.client.credentials().forgetPendingToken();
    m_deps.router.navigate(frame::routes::kLogin);
}

} // namespace talvo::auth
