#pragma once
// The link verification screen's state machine: open-in-app → verifying → (verify ↔ recovery →
// enroll-recovery) or enroll → codes → finish, with the error state from verifying and set-up.

#include "ui/frame/Location.h"
#include "ui/net/ApiError.h"
#include "ui/net/BuildKind.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace talvo::net {
class ServiceClient;
class Session;
} // namespace talvo::net
namespace talvo::frame {
class Router;
}

namespace talvo::auth {

enum class LinkState { OpenInApp, Verifying, Error, Verify, Recovery, Enroll, EnrollRecovery, Codes };

struct Enrollment final {
    QString qrSvg;
    QString otpauthUri;
};

class LinkFlow final : public QObject {
    Q_OBJECT
public:
    struct Deps {
        net::ServiceClient& client;
        net::Session& session;
        frame::Router& router;
        net::BuildKind build = net::BuildKind::Desktop;
    };
    // `token` from the address (may be empty); `wantsApp`: the address has app=1.
    LinkFlow(Deps deps, QString token, bool wantsApp, QObject* parent = nullptr);
    ~LinkFlow() override;

    LinkState state() const { return m_state; }
    const QString& token() const { return m_token; }
    const std::optional<net::RequestError>& error() const { return m_error; }
    bool busy() const { return m_busy; }
    // The sentence under the code or recovery input after a rejection; empty when none.
    const QString& inputError() const { return m_inputError; }
    const std::optional<Enrollment>& enrollment() const { return m_enrollment; }
    const QStringList& recoveryCodes() const { return m_recoveryCodes; }

    // Enters the first state (and verifies when it is verifying).
    void start();
    void continueInBrowser();
    // After a failure that says nothing about the link (no answer, a pause, a failure of the
    // service), the step that failed may be tried again.
    bool canRetry() const;
    void retry();
    // verify: POST /auth/totp/verify; enroll states: POST /auth/totp/confirm. Six digits only.
    void submitCode(const QString& code);
    void useRecoveryCode();
    void backToCode();
    void submitRecoveryCode(const QString& code);
    // From codes: PATCH /me after a first set-up, reload the session, go to /chart.
    void finish();
    // Forgets the pending token and goes to /login.
    void backToSignIn();

signals:
    void changed();
    // A code was refused: the view empties its input.
    void codeRejected();
    void finished();

private:
    void enter(LinkState state);
    void verify();
    void enroll();
    void fail(const net::RequestError& error, std::optional<LinkState> retryable = std::nullopt);

    Deps m_deps;
    QString m_token;
    LinkState m_state = LinkState::Verifying;
    std::optional<net::RequestError> m_error;
    std::optional<LinkState> m_retryState; // the step to go back to when the failure allows
    std::optional<Enrollment> m_enrollment;
    QStringList m_recoveryCodes;
    QString m_inputError;
    bool m_busy = false;
    bool m_firstSetUp = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::auth
