// Registration and sign-in end to end: the sign-in screens in the frame over the real transport
// against the substitute service, links taken from its development mailbox and handed over as
// deep links, authenticator codes computed from the key the set-up view shows.

#include "devservice/Totp.h"
#include "tests/support/DevServiceProcess.h"
#include "ui/auth/AuthPages.h"
#include "ui/auth/LinkErrorView.h"
#include "ui/auth/LinkPage.h"
#include "ui/auth/LoginPage.h"
#include "ui/auth/SetUpView.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/DeepLinkListener.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/CodeInput.h"

#include <QCheckBox>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace talvo;

// The private slots run in declaration order and share one service, one frame and one registered
// user, so each later slot depends on the session state and on the m_key and m_recovery values the
// earlier slots leave behind.
class IntegrationAuthTest final : public QObject {
    Q_OBJECT

private:
    // Started in initTestCase; its base URL feeds both the transport and the frame, so nothing
    // else can be built before start() succeeds.
    testing::DevServiceProcess m_service;
    std::unique_ptr<net::QtHttpTransport> m_transport;
    // Nothing time-based fires on its own; waitFor advances these timers by zero on every poll so
    // that work already due runs.
    core::ManualTimers m_timers;
    // Holds the stored locale, set to Hungarian before the frame is built, which is why the
    // expected message texts below are in Hungarian.
    core::MemoryLocalStore m_store;
    core::ManualNetworkStatus m_network;
    std::unique_ptr<frame::AppFrame> m_frame;
    // Routes deep links into the frame's router; it is released before the frame in
    // cleanupTestCase because it holds that router.
    std::unique_ptr<frame::DeepLinkListener> m_links;
    QString m_key;          // the authenticator key of the registered user
    QStringList m_recovery; // that user's recovery codes

    // Valid only after initTestCase has created m_frame.
    frame::FrameServices& services() { return m_frame->services(); }
    QString path() { return services().router.current().toString(); }
    // Null whenever the current page is not a LinkPage, for example once the flow has moved on to
    // /chart.
    auth::LinkPage* linkPage() { return qobject_cast<auth::LinkPage*>(m_frame->currentPage()); }
    // The current page only: a page being replaced may still exist until the event loop runs.
    template <typename T> T* find(const QString& name)
    {
        // Yields nullptr both when there is no page and when the named child is missing; call
        // sites that click the result directly assume the widget is there.
        return m_frame->currentPage() ? m_frame->currentPage()->findChild<T*>(name) : nullptr;
    }

    // Waits on the event loop; answers the pipeline defers to a later turn are let through.
    bool waitFor(const std::function<bool()>& done)
    {
        // Polls until done() is true or 10 s have passed; false means the wait timed out.
        return QTest::qWaitFor(
            [&] {
                m_timers.advance(0);
                return done();
            },
            10000);
    }

    // Sends a raw request through the frame's own client, bypassing the pages, and spins the event
    // loop until the answer comes; used for the development mailbox, /me and the link endpoints.
    net::RequestResult call(const QByteArray& method, const QString& apiPath, std::optional<QJsonValue> body = {},
                            net::Query query = {})
    {
        std::optional<net::RequestResult> result;
        // Only the query and the body are passed; the remaining options are left at their empty or
        // false values.
        services().client.request(method, apiPath, net::RequestOptions{query, std::move(body), {}, false, std::nullopt},
                                  [&](const net::RequestResult& r) { result = r; });
        // A timeout becomes a network failure with a test message, so callers see a result that is
        // not ok() rather than waiting for ever.
        if (!waitFor([&] { return result.has_value(); }))
            return net::RequestResult::failure(net::RequestError::network(QStringLiteral("test: no answer")));
        return *result;
    }

    // The link of the newest mail to `email`.
    QString newestLink(const QString& email)
    {
        // The mailbox is filtered by recipient through the "to" query parameter.
        const net::RequestResult mailbox = call("GET", QStringLiteral("/dev/mailbox"), {}, {{"to", email}});
        const QJsonArray mails = mailbox.value.toObject().value("mails").toArray();
        // No mail gives an empty string, which openLink then rejects because it lacks the expected
        // prefix.
        return mails.isEmpty() ? QString() : mails.last().toObject().value("link").toString();
    }

    // Everything after the first "#token=", so a link ending in "#token=abc" gives "abc"; without
    // the marker the result is empty.
    QString tokenOf(const QString& link) { return link.section(QStringLiteral("#token="), 1); }

    // Both /register and /login are expected to end on a LoginPage in its check-inbox state once
    // the send has been answered.
    void sendLinkFrom(const QString& at, const QString& email)
    {
        services().router.navigate(at);
        auto* field = find<QLineEdit>(QStringLiteral("emailField"));
        QVERIFY(field);
        field->setText(email);
        find<QPushButton>(QStringLiteral("sendButton"))->click();
        // The wait covers the round trip to the service; the page only switches to the check-inbox
        // view after the answer arrives.
        QVERIFY(waitFor([&] {
            auto* page = qobject_cast<auth::LoginPage*>(m_frame->currentPage());
            return page && page->showsCheckInbox();
        }));
    }

    void openLink(const QString& link)
    {
        // Accepts only the app's sign-in deep links carrying a token fragment; the failure message
        // prints the link, which is empty when no mail was found.
        QVERIFY2(link.startsWith(QStringLiteral("talvo://auth/link#token=")), qPrintable(link));
        // The link is handed over as the system would deliver it, and the LinkPage has to be
        // current straight afterwards.
        m_links->handle({link});
        QVERIFY(linkPage());
    }

    // The flow must also be idle: after a wrong code the state is Verify both before and after the
    // answer, so without the busy check the wait could end before the service had replied.
    void waitForState(auth::LinkState state)
    {
        QVERIFY(
            waitFor([&] { return linkPage() && linkPage()->flow()->state() == state && !linkPage()->flow()->busy(); }));
    }

    // The code of the authenticator whose key the set-up view shows, `stepsAhead` steps from now.
    QString codeFromKey(const QString& groupedKey, int stepsAhead = 0)
    {
        // The key is decoded as shown on screen, in its grouped form; a key that fails to decode
        // yields an empty code.
        const std::optional<QByteArray> key = devservice::base32Decode(groupedKey);
        if (!key)
            return {};
        // The time step is taken from the wall clock, and stepsAhead shifts it: -1 gives the
        // previous code, +1 the next one.
        const qint64 step = devservice::totpStepAt(QDateTime::currentMSecsSinceEpoch()) + stepsAhead;
        return devservice::totpCode(*key, step);
    }

    // Set-up view: confirm with a computed code; returns the key shown.
    QString confirmSetUp()
    {
        // The key only appears once the service has answered, so the view's text is polled until
        // it is non-empty.
        auto* setUp = find<auth::SetUpView>(QStringLiteral("setUp"));
        if (!setUp || !waitFor([&] { return !setUp->manualKeyText().isEmpty(); }))
            return {};
        const QString key = setUp->manualKeyText();
        // A pasted full code is enough to submit it; the callers then wait for the Codes state
        // without pressing anything else.
        setUp->codeInput()->paste(codeFromKey(key));
        return key;
    }

    QStringList saveCodesAndContinue()
    {
        QStringList codes;
        // The codes are read before finishing, because the click below replaces the page.
        for (QLabel* label : m_frame->currentPage()->findChildren<QLabel*>(QStringLiteral("recoveryCode")))
            codes << label->text();
        auto* finish = find<QPushButton>(QStringLiteral("finishCodes"));
        // The finish button must be disabled until the saved-codes box is ticked; if it is missing
        // or already enabled, an empty list comes back and the callers' count check fails.
        if (!finish || finish->isEnabled())
            return {};
        find<QCheckBox>(QStringLiteral("savedCodes"))->setChecked(true);
        finish->click();
        return codes;
    }

    void signOut()
    {
        bool done = false;
        // The callback's argument is ignored; the wait only needs to know that sign-out has been
        // answered.
        services().session.signOut([&](const auto&) { done = true; });
        QVERIFY(waitFor([&] { return done; }));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        // Set before the frame reads the store, so the whole run is in Hungarian, and the account
        // later takes that locale on registration.
        m_store.setText(i18n::kStoredLocaleKey, QStringLiteral("hu"));
        m_transport = std::make_unique<net::QtHttpTransport>(m_service.baseUrl());
        // No user is passed in the last field here, unlike the billing and chart tests, which hand
        // one over and then expect a session; this frame starts on /login.
        m_frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{
            m_timers, m_store, m_network, *m_transport, net::BuildKind::Desktop, {}, m_service.baseUrl(), {}});
        auth::addAuthPages(*m_frame);
        m_frame->resize(1000, 800);
        m_frame->show();
        m_frame->start(QStringLiteral("/login"));
        // Built after start() so that it is bound to the router the frame is actually using.
        m_links = std::make_unique<frame::DeepLinkListener>(services().router, net::BuildKind::Desktop);
    }

    void cleanupTestCase()
    {
        m_links.reset();
        m_frame.reset();
    }

    // Registration from start to finish: the link, the Enroll state, set-up with a computed code,
    // the Codes state, saving the codes, and landing on /chart signed in.
    void registerEnrolSaveCodesAndLandSignedIn()
    {
        sendLinkFrom(QStringLiteral("/register"), QStringLiteral("anna@talvo.dev"));
        openLink(newestLink(QStringLiteral("anna@talvo.dev")));
        waitForState(auth::LinkState::Enroll);
        m_key = confirmSetUp();
        QVERIFY(!m_key.isEmpty());
        waitForState(auth::LinkState::Codes);
        m_recovery = saveCodesAndContinue();
        // Kept in m_recovery; the first of them is spent in recoveryCodeLeadsToANewAuthenticator
        // and refused in usedRecoveryCodeIsRefused.
        QCOMPARE(m_recovery.size(), 4);
        QVERIFY(waitFor([&] { return path() == u"/chart"; }));
        QVERIFY(services().session.me().has_value());
        QCOMPARE(services().session.me()->email, QStringLiteral("anna@talvo.dev"));
        // The account took the language the set-up ran in.
        QCOMPARE(call("GET", QStringLiteral("/me")).value.toObject().value("locale").toString(), QStringLiteral("hu"));
    }

    // Signs in again with the key the registration stored in m_key.
    void wrongCodeThenTheRightOne()
    {
        signOut();
        sendLinkFrom(QStringLiteral("/login"), QStringLiteral("anna@talvo.dev"));
        openLink(newestLink(QStringLiteral("anna@talvo.dev")));
        waitForState(auth::LinkState::Verify);
        auto* code = linkPage()->findChild<widgets::CodeInput*>();
        QVERIFY(code);
        QString wrong = QStringLiteral("000000");
        // Looks for a six-digit code that is not valid in the previous, current or next step:
        // 000000 is tried first, and if it happens to be valid, 111111 is tried next, and so on.
        for (int digit = 1; digit <= 9; ++digit) {
            const QStringList valid{codeFromKey(m_key, -1), codeFromKey(m_key), codeFromKey(m_key, 1)};
            if (!valid.contains(wrong))
                break;
            wrong = QString(6, QChar(u'0' + digit));
        }
        // The wrong code must keep the flow in Verify, set the error message and clear the input.
        code->paste(wrong);
        waitForState(auth::LinkState::Verify);
        QCOMPARE(linkPage()->flow()->inputError(), QStringLiteral("Hibás kód. Próbáld újra."));
        QCOMPARE(code->value(), QString());
        // The set-up used the current step's code; a code works once, so the next step's it is.
        code->paste(codeFromKey(m_key, 1));
        QVERIFY(waitFor([&] { return path() == u"/chart"; }));
        QVERIFY(services().session.me().has_value());
    }

    // The first saved recovery code replaces the authenticator: Verify, Recovery, EnrollRecovery
    // with a new key, new codes, and then the chart.
    void recoveryCodeLeadsToANewAuthenticator()
    {
        signOut();
        sendLinkFrom(QStringLiteral("/login"), QStringLiteral("anna@talvo.dev"));
        openLink(newestLink(QStringLiteral("anna@talvo.dev")));
        waitForState(auth::LinkState::Verify);
        find<QPushButton>(QStringLiteral("useRecovery"))->click();
        waitForState(auth::LinkState::Recovery);
        // The leading space checks that surrounding whitespace in the recovery code is tolerated.
        find<QLineEdit>(QStringLiteral("recoveryInput"))->setText(QStringLiteral(" ") + m_recovery.first());
        find<QPushButton>(QStringLiteral("submitRecovery"))->click();
        waitForState(auth::LinkState::EnrollRecovery);
        QVERIFY(find<QLabel>(QStringLiteral("scanText"))
                    ->text()
                    .startsWith(QStringLiteral("A helyreállító kódot elfogadtuk. ")));
        const QString newKey = confirmSetUp();
        QVERIFY(!newKey.isEmpty());
        QVERIFY(newKey != m_key);
        waitForState(auth::LinkState::Codes);
        // Only the count of the new codes is checked; m_recovery keeps the old list, so the next
        // slot retries the code already spent.
        QCOMPARE(saveCodesAndContinue().size(), 4);
        QVERIFY(waitFor([&] { return path() == u"/chart"; }));
        QVERIFY(services().session.me().has_value());
    }

    // Drives the flow directly rather than through its buttons: the spent code must be refused,
    // and the flow stays in Recovery with an error.
    void usedRecoveryCodeIsRefused()
    {
        signOut();
        sendLinkFrom(QStringLiteral("/login"), QStringLiteral("anna@talvo.dev"));
        openLink(newestLink(QStringLiteral("anna@talvo.dev")));
        waitForState(auth::LinkState::Verify);
        linkPage()->flow()->useRecoveryCode();
        linkPage()->flow()->submitRecoveryCode(m_recovery.first());
        waitForState(auth::LinkState::Recovery);
        QCOMPARE(linkPage()->flow()->inputError(), QStringLiteral("Hibás vagy már felhasznált helyreállító kód."));
    }

    // Uses a second account so that the first user's links are left alone; signing out first is
    // needed because the previous slot ended signed in.
    void expiredLinkSaysSo()
    {
        signOut();
        sendLinkFrom(QStringLiteral("/login"), QStringLiteral("trader@talvo.dev"));
        const QString link = newestLink(QStringLiteral("trader@talvo.dev"));
        // The development endpoint expires the token before the app ever opens it.
        QVERIFY(call("POST", QStringLiteral("/dev/links/expire"), QJsonObject{{"token", tokenOf(link)}}).ok());
        openLink(link);
        waitForState(auth::LinkState::Error);
        auto* view = find<auth::LinkErrorView>(QStringLiteral("linkError"));
        QVERIFY(view);
        QCOMPARE(view->headingText(), QStringLiteral("Ez a link lejárt"));
    }

    // No sign-out here: the previous slot signed out and then stopped at the error page.
    void usedLinkSaysSo()
    {
        sendLinkFrom(QStringLiteral("/login"), QStringLiteral("trader@talvo.dev"));
        const QString link = newestLink(QStringLiteral("trader@talvo.dev"));
        // Someone else (another browser) used it first.
        QVERIFY(
            call("POST", QStringLiteral("/auth/link/verify"), QJsonObject{{"token", tokenOf(link)}, {"client", "web"}})
                .ok());
        openLink(link);
        waitForState(auth::LinkState::Error);
        QCOMPARE(find<auth::LinkErrorView>(QStringLiteral("linkError"))->headingText(),
                 QStringLiteral("Ezt a linket már felhasználták"));
        find<QPushButton>(QStringLiteral("sendNewLink"))->click();
        // The error view's send-new-link button has to lead back to /login.
        QVERIFY(waitFor([&] { return path() == u"/login"; }));
    }
};

// Creates the application object and runs the slots in declaration order.
QTEST_MAIN(IntegrationAuthTest)
#include "tst_integration_auth.moc"
