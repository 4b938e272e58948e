#pragma once
// Signs a user in through the frame's sign-in screens as a person would: the e-mail link taken
// from the substitute service's development mailbox and handed over as a deep link, then the
// authenticator code, computed from the key the set-up view shows (the authenticator is set up on
// the user's first sign-in and remembered for later ones).

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace talvo::core {
class ManualTimers;
}
namespace talvo::frame {
class AppFrame;
class DeepLinkListener;
} // namespace talvo::frame

namespace talvo::testing {

class MailboxSignIn final {
public:
    MailboxSignIn(frame::AppFrame& frame, core::ManualTimers& timers);
    ~MailboxSignIn();

    // From /login to a signed-in session; false (with the step that failed) when it did not get
    // there. Needs the frame's sign-in pages (auth::addAuthPages).
    bool signIn(const QString& email);
    // The step that failed last, for the test's message.
    const QString& problem() const { return m_problem; }
    // The link of the newest mail to `email` in the development mailbox, or empty.
    QString newestLink(const QString& email);
    // The next authenticator code of a user signed in here (each time step given once).
    QString nextCode(const QString& email);

private:
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000);
    bool fail(const QString& step);
    bool sendLink(const QString& email);
    bool enrol(const QString& email);
    bool verify(const QString& email);

    frame::AppFrame& m_frame;
    core::ManualTimers& m_timers;
    std::unique_ptr<frame::DeepLinkListener> m_links;
    QHash<QString, QString> m_keys;     // e-mail → authenticator key as the set-up view shows it
    QHash<QString, qint64> m_lastSteps; // e-mail → time step of the last code given
    QString m_problem;
};

} // namespace talvo::testing
