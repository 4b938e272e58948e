// The sign-in screens inside the frame over a scripted service: the link screen's states, the
// verification once per token, the set-up and recovery paths, open-in-app, and the sign-in form.

#include "tests/support/ScriptedTransport.h"
#include "ui/auth/AuthPages.h"
#include "ui/auth/LinkErrorView.h"
#include "ui/auth/LinkPage.h"
#include "ui/auth/LoginPage.h"
#include "ui/auth/SetUpView.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/frame/ServerSwitch.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/ThemeManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::frame;

namespace {

// Compact JSON bytes, so an expected body can be compared byte for byte with the body the client
// sent; QJsonObject keeps its keys sorted, so the order of the initialiser list does not matter.
QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A frame with the sign-in pages over a service whose answers the test chooses by path.
struct AuthFixture {
    core::ManualTimers timers;
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;
    testing::ScriptedTransport transport;
    std::unique_ptr<AppFrame> frame;
    QHash<QString, net::HttpAnswer> answers; // by path below /api/v1
    // Decides the answer to GET /me: 200 with a user when true, 401 when false; a scripted confirm
    // or verify answer also sets it in the auto answer.
    bool signedIn = false;
    // Every URL handed to the frame's link opener, in the order it was opened.
    QStringList opened;
    // Handed to the frame at start; the tests that check the server switch fill it before calling
    // start.
    QStringList allowedHosts;
    QString baseUrl = QStringLiteral("http://127.0.0.1:8080/api/v1");

    // Everything the frame is built from (answers, signedIn, allowedHosts, baseUrl and values in
    // store) must be set before this call, because the frame is made here and routed to the
    // address straight away.
    void start(const QString& at, net::BuildKind build = net::BuildKind::Desktop)
    {
        // Every request is answered at once from this lambda; it drops the "/api/v1" prefix, so
        // keys in answers look like "/auth/link/verify".
        transport.setAutoAnswer([this](const net::HttpRequest& request) -> net::HttpResult {
            const QString path = request.url.path().mid(QStringLiteral("/api/v1").size());
            // GET /me never looks at answers; it only reflects signedIn, so a test signs in by
            // setting that flag or by a successful code step.
            if (path == u"/me" && request.method == "GET")
                return signedIn ? net::HttpAnswer{200,
                                                  {},
                                                  {},
                                                  json({{"id", 7},
                                                        {"email", "a@b.c"},
                                                        {"role", "user"},
                                                        {"locale", "en"},
                                                        {"token_expires_in_s", 7200},
                                                        {"token_age_s", 0}})}
                                : net::HttpAnswer{401, {}, {}, {}};
            // A scripted 200 for either code step signs the user in for later /me calls; a
            // scripted answer with any other status signs them out.
            if (path == u"/auth/totp/confirm" || path == u"/auth/totp/verify")
                signedIn = answers.value(path).status == 200;
            // A path with no scripted answer gets 204 with no body.
            return answers.value(path, net::HttpAnswer{204, {}, {}, {}});
        });
        frame = std::make_unique<AppFrame>(
            AppFrameConfig{timers, store, network, transport, build, allowedHosts, baseUrl, {}});
        // The sign-in pages must be registered before start, or the first route would have no page
        // to show.
        auth::addAuthPages(*frame);
        // Records the URL instead of launching anything and returns true, so the open-in-app path
        // goes on as if the link had opened.
        frame->services().links.setOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // Shown at a fixed size and activated, so the focus checks and the server switch geometry
        // can be measured.
        frame->resize(1000, 800);
        frame->show();
        frame->activateWindow();
        frame->start(at);
    }
    // Counts requests of any method whose URL path ends with the given suffix, across everything
    // sent since start.
    int sentTo(const QString& path) const
    {
        int count = 0;
        for (int i = 0; i < transport.sentCount(); ++i)
            count += transport.request(i).url.path().endsWith(path) ? 1 : 0;
        return count;
    }
    // Walks from the newest request back, so it returns the body of the latest matching request;
    // an empty array means none was sent.
    QByteArray lastBodyTo(const QString& path, const QByteArray& method = "POST") const
    {
        for (int i = transport.sentCount() - 1; i >= 0; --i) {
            if (transport.request(i).method == method && transport.request(i).url.path().endsWith(path))
                return transport.request(i).body;
        }
        return {};
    }
    // Null when the current page is not a LinkPage, for example after navigating to /login.
    auth::LinkPage* linkPage() const { return qobject_cast<auth::LinkPage*>(frame->currentPage()); }
    // The router's current address as text, including query and fragment, so address clean-up can
    // be checked exactly.
    QString path() const { return frame->services().router.current().toString(); }
    // Within the current page: a replaced page lingers until the event loop deletes it.
    template <typename T> T* find(const QString& name) const
    {
        // With no current page the search falls back to the whole frame.
        QWidget* page = frame->currentPage();
        return page ? page->findChild<T*>(name) : frame->findChild<T*>(name);
    }
};

// A small QR-like picture for the screenshots.
const QString kSampleQr = QStringLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 21 21'><rect width='21' height='21' fill='#fff'/>"
    "<path d='M0 0h7v7H0zM14 0h7v7h-7zM0 14h7v7H0zM9 9h3v3H9zM15 15h3v3h-3z'/></svg>");

} // namespace

// Each slot builds its own AuthFixture, so no page, request log, stored value or scripted answer
// carries over from one test to the next.
class LinkFlowTest final : public QObject {
    Q_OBJECT

private slots:
    // The expected texts below are English, and some tests store another locale, so every test
    // starts from English.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // With no token at all, the link screen shows its "not valid" error without asking the
    // service.
    void noTokenShowsNotValidWithoutRequest()
    {
        AuthFixture f;
        f.start(QStringLiteral("/auth/link"));
        QVERIFY(f.linkPage());
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Error);
        auto* view = f.find<auth::LinkErrorView>(QStringLiteral("linkError"));
        QVERIFY(view);
        QCOMPARE(view->headingText(), QStringLiteral("This link is not valid"));
        QCOMPARE(f.sentTo(QStringLiteral("/auth/link/verify")), 0);
    }

    void tokenInQueryIsVerifiedAndLeavesTheAddress()
    {
        AuthFixture f;
        // The verify answer asks for a code and hands over a pending token, which the client
        // should keep.
        f.answers.insert("/auth/link/verify", {200, {}, {}, json({{"next", "totp"}, {"pending_token", "p1"}})});
        const QString token = QStringLiteral("queryTOKENqueryTOKEN");
        // The token sits in the query after another parameter, the older link form.
        f.start(QStringLiteral("/auth/link?x=1&token=") + token);
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Verify);
        // The client field is "desktop" because start defaults to the desktop build kind.
        QCOMPARE(f.lastBodyTo(QStringLiteral("/auth/link/verify")), json({{"token", token}, {"client", "desktop"}}));
        // The token is taken out of the address while the other parameter stays; the check polls
        // because the address may only change once the event loop runs.
        QTRY_COMPARE(f.path(), QStringLiteral("/auth/link?x=1"));
        // The pending token from the verify answer is stored in the client's credentials for the
        // code step.
        QCOMPARE(f.frame->services().client.credentials().pendingToken(), QStringLiteral("p1"));
    }

    // Leaving the link screen and coming back with the same token reuses the earlier verdict, so
    // the screen is in Verify again after a single request.
    void sameTokenShownTwiceIsVerifiedOnce()
    {
        AuthFixture f;
        f.answers.insert("/auth/link/verify", {200, {}, {}, json({{"next", "totp"}, {"pending_token", "p"}})});
        const QString token = QStringLiteral("twiceTOKENtwiceTOKEN");
        f.start(QStringLiteral("/auth/link#token=") + token);
        f.frame->services().router.navigate(QStringLiteral("/login"));
        f.frame->services().router.navigate(QStringLiteral("/auth/link#token=") + token);
        QVERIFY(f.linkPage());
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Verify);
        QCOMPARE(f.sentTo(QStringLiteral("/auth/link/verify")), 1);
    }

    // Two failures that are not a verdict on the link: a rate limit with a wait, and a busy
    // service.
    void transientFailureIsNotKeptForTheToken_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("text");
        // The Retry-After value of 3 seconds appears in the text as "3s".
        QTest::newRow("rate limited") << 429 << QByteArray("3") << "Too many requests. Try again in 3s.";
        // Without Retry-After, the 503 shows the body's message "busy", capitalised and ending in
        // a full stop.
        QTest::newRow("service unavailable") << 503 << QByteArray() << "Busy.";
    }
    // A pause or a failing service shows its own text, and the same link is sent again: from
    // "Try again", or when the link is opened once more.
    void transientFailureIsNotKeptForTheToken()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, text);
        AuthFixture f;
        // The header is added only when the row gives a Retry-After value.
        const net::HeaderList headers =
            retryAfter.isEmpty() ? net::HeaderList{} : net::HeaderList{{"Retry-After", retryAfter}};
        f.answers.insert("/auth/link/verify",
                         {status, {}, headers, json({{"error", QJsonObject{{"code", "x"}, {"message", "busy"}}}})});
        // Each row gets its own token from its data tag, with blanks turned into underscores:
        // "rate limited" becomes "rate_limited-TOKEN1".
        const QString link = QStringLiteral("/auth/link#token=") +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') +
                             QStringLiteral("-TOKEN1");
        f.start(link);
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Error);
        auto* view = f.find<auth::LinkErrorView>(QStringLiteral("linkError"));
        QVERIFY(view);
        QCOMPARE(view->headingText(), QStringLiteral("Something went wrong"));
        QCOMPARE(view->bodyText(), text);
        auto* retry = f.find<QPushButton>(QStringLiteral("retryLink"));
        QVERIFY(retry);

        // "Try again" sends the same token a second time; the answer is still the failure, so the
        // screen stays in Error.
        retry->click();
        QCOMPARE(f.sentTo(QStringLiteral("/auth/link/verify")), 2);
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Error);

        // Once the service answers 200, opening the same link again sends a third request, because
        // the failure was never stored against the token.
        f.answers.insert("/auth/link/verify", {200, {}, {}, json({{"next", "totp"}, {"pending_token", "p"}})});
        f.frame->services().router.navigate(QStringLiteral("/login"));
        f.frame->services().router.navigate(link);
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Verify);
        QCOMPARE(f.sentTo(QStringLiteral("/auth/link/verify")), 3);
    }

    // The service's verdict stays: the same link opened again is not sent again, and there is
    // nothing to try again.
    void usedLinkIsKeptForTheToken()
    {
        AuthFixture f;
        // A 400 whose details give the reason "used" is a verdict on the link itself.
        f.answers.insert("/auth/link/verify",
                         {400,
                          {},
                          {},
                          json({{"error", QJsonObject{{"code", "invalid_link"},
                                                      {"message", "the link was already used"},
                                                      {"details", QJsonObject{{"reason", "used"}}}}}})});
        const QString link = QStringLiteral("/auth/link#token=usedTOKENusedTOKEN");
        f.start(link);
        QCOMPARE(f.find<auth::LinkErrorView>(QStringLiteral("linkError"))->headingText(),
                 QStringLiteral("This link was already used"));
        // A verdict offers no "Try again" button.
        QVERIFY(!f.find<QPushButton>(QStringLiteral("retryLink")));
        f.frame->services().router.navigate(QStringLiteral("/login"));
        // Opening the same link again shows the stored error and sends no second verify.
        f.frame->services().router.navigate(link);
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Error);
        QCOMPARE(f.sentTo(QStringLiteral("/auth/link/verify")), 1);
    }

    void aNewLinkOnTheLinkScreenStartsOver()
    {
        AuthFixture f;
        f.answers.insert("/auth/link/verify", {200, {}, {}, json({{"next", "totp"}, {"pending_token", "p"}})});
        f.start(QStringLiteral("/auth/link#token=firstTOKENfirstTOKEN"));
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Verify);
        // Kept to check that the page still holds the same flow object after the session reload.
        auth::LinkFlow* first = f.linkPage()->flow();
        // The session changing while the token is still in the address keeps the flow.
        f.frame->services().session.reload();
        QCOMPARE(f.linkPage()->flow(), first);
        // A different token on the link screen replaces the flow's token and sends a second
        // verify.
        f.frame->services().router.navigate(QStringLiteral("/auth/link#token=secondTOKENsecondTOKEN"), true);
        QCOMPARE(f.linkPage()->flow()->token(), QStringLiteral("secondTOKENsecondTOKEN"));
        QCOMPARE(f.sentTo(QStringLiteral("/auth/link/verify")), 2);
        // With the fragment form, removing the token leaves the bare path.
        QTRY_COMPARE(f.path(), QStringLiteral("/auth/link"));
    }

    void enrolmentLeadsToCodesThenLocaleAndChart()
    {
        AuthFixture f;
        // The stored locale is what the finish step later sends to the service as PATCH /me.
        f.store.setText(i18n::kStoredLocaleKey, QStringLiteral("hu"));
        // "totp_enroll" sends the link screen to the set-up step instead of the code step.
        f.answers.insert("/auth/link/verify", {200, {}, {}, json({{"next", "totp_enroll"}, {"pending_token", "p"}})});
        f.answers.insert("/auth/totp/enroll", {200,
                                               {},
                                               {},
                                               json({{"qr_svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
                                                     {"otpauth_uri", "otpauth://totp/T:a?secret=JBFHX9CSUMMI2IFV"}})});
        // The confirm answer is a 200, so the fixture marks the user signed in and later /me calls
        // succeed.
        f.answers.insert("/auth/totp/confirm",
                         {200, {}, {}, json({{"token", "s"}, {"recovery_codes", QJsonArray{"a1", "b2", "c3", "d4"}}})});
        f.start(QStringLiteral("/auth/link#token=enrolTOKENenrolTOKEN"));
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Enroll);
        auto* setUp = f.find<auth::SetUpView>(QStringLiteral("setUp"));
        QVERIFY(setUp);
        // The secret is read from the otpauth URI and shown in groups of four: "JBFHX9CSUMMI2IFV"
        // becomes "JBSW Y3DP EHPK 3PXP".
        QCOMPARE(setUp->manualKeyText(), QStringLiteral("JBSW Y3DP EHPK 3PXP"));
        // Focus lands inside the code input; the check polls because focus can move after the
        // event loop runs.
        QTRY_VERIFY(setUp->codeInput()->isAncestorOf(QApplication::focusWidget()));
        // Pasting six digits submits at once, and the confirm body carries only the code.
        setUp->codeInput()->paste(QStringLiteral("123456"));
        QCOMPARE(f.lastBodyTo(QStringLiteral("/auth/totp/confirm")), json({{"code", "123456"}}));
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Codes);
        auto* saved = f.find<QCheckBox>(QStringLiteral("savedCodes"));
        auto* finish = f.find<QPushButton>(QStringLiteral("finishCodes"));
        QVERIFY(saved && finish);
        // The finish button stays disabled until the user ticks that the recovery codes are saved.
        QVERIFY(!finish->isEnabled());
        saved->setChecked(true);
        QVERIFY(finish->isEnabled());
        finish->click();
        // Finishing sends the stored "hu" locale to the service before leaving the link screen.
        QCOMPARE(f.lastBodyTo(QStringLiteral("/me"), "PATCH"), json({{"locale", "hu"}}));
        // After finishing, the app routes to /chart with the signed-in user loaded into the
        // session.
        QTRY_COMPARE(f.path(), QStringLiteral("/chart"));
        QVERIFY(f.frame->services().session.me().has_value());
    }

    void wrongCodeClearsTheInputAndSaysSo()
    {
        AuthFixture f;
        f.answers.insert("/auth/link/verify", {200, {}, {}, json({{"next", "totp"}, {"pending_token", "p"}})});
        f.answers.insert(
            "/auth/totp/verify",
            {422, {}, {}, json({{"error", QJsonObject{{"code", "wrong_code"}, {"message", "wrong code"}}}})});
        f.start(QStringLiteral("/auth/link#token=wrongTOKENwrongTOKEN"));
        auto* code = f.linkPage()->findChild<widgets::CodeInput*>();
        QVERIFY(code);
        code->paste(QStringLiteral("000000"));
        // A wrong code empties the input so the next code can be typed straight away.
        QCOMPARE(code->value(), QString());
        QCOMPARE(f.linkPage()->flow()->inputError(), QStringLiteral("Incorrect code. Try again."));
        // The flow stays on the code step, so the user can try again.
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Verify);
        // Fewer than six digits send nothing.
        f.linkPage()->flow()->submitCode(QStringLiteral("123"));
        // The count is still the single request from the paste; the three-digit code sent nothing.
        QCOMPARE(f.sentTo(QStringLiteral("/auth/totp/verify")), 1);
    }

    void recoveryLeadsToSetUpWithoutLocaleUpdate()
    {
        AuthFixture f;
        f.answers.insert("/auth/link/verify", {200, {}, {}, json({{"next", "totp"}, {"pending_token", "p"}})});
        // Accepting a recovery code hands over a new pending token for setting up the
        // authenticator again.
        f.answers.insert("/auth/recovery", {200, {}, {}, json({{"pending_token", "p2"}})});
        f.answers.insert("/auth/totp/enroll", {200, {}, {}, json({{"qr_svg", ""}, {"otpauth_uri", "otpauth://x"}})});
        f.answers.insert("/auth/totp/confirm",
                         {200, {}, {}, json({{"token", "s"}, {"recovery_codes", QJsonArray{"n1", "n2", "n3", "n4"}}})});
        f.start(QStringLiteral("/auth/link#token=recovTOKENrecovTOKEN"));
        // The "use a recovery code" button switches the code step to the recovery step.
        f.find<QPushButton>(QStringLiteral("useRecovery"))->click();
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Recovery);
        auto* input = f.find<QLineEdit>(QStringLiteral("recoveryInput"));
        auto* next = f.find<QPushButton>(QStringLiteral("submitRecovery"));
        // The submit button stays disabled while the recovery input is empty.
        QVERIFY(!next->isEnabled());
        input->setText(QStringLiteral("  abcd-efgh  "));
        next->click();
        // Leading and trailing blanks are trimmed before sending: "  abcd-efgh  " is sent as
        // "abcd-efgh".
        QCOMPARE(f.lastBodyTo(QStringLiteral("/auth/recovery")), json({{"code", "abcd-efgh"}}));
        // After a recovery code the set-up step comes again, with text that begins by confirming
        // the code was accepted.
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::EnrollRecovery);
        QVERIFY(
            f.find<QLabel>(QStringLiteral("scanText"))->text().startsWith(QStringLiteral("Recovery code accepted. ")));
        f.find<auth::SetUpView>(QStringLiteral("setUp"))->codeInput()->paste(QStringLiteral("654321"));
        f.find<QCheckBox>(QStringLiteral("savedCodes"))->setChecked(true);
        f.find<QPushButton>(QStringLiteral("finishCodes"))->click();
        QTRY_COMPARE(f.path(), QStringLiteral("/chart"));
        // No PATCH request of any kind was sent during the recovery run.
        for (int i = 0; i < f.transport.sentCount(); ++i)
            QVERIFY(f.transport.request(i).method != "PATCH");
    }

    void wrongRecoveryCodeSaysSo()
    {
        AuthFixture f;
        f.answers.insert("/auth/link/verify", {200, {}, {}, json({{"next", "totp"}, {"pending_token", "p"}})});
        f.answers.insert(
            "/auth/recovery",
            {422,
             {},
             {},
             json({{"error", QJsonObject{{"code", "wrong_code"}, {"message", "wrong or used recovery code"}}}})});
        f.start(QStringLiteral("/auth/link#token=wrecoTOKENwrecoTOKEN"));
        // These steps drive the flow directly instead of clicking the page's widgets.
        f.linkPage()->flow()->useRecoveryCode();
        f.linkPage()->flow()->submitRecoveryCode(QStringLiteral("nope"));
        // The recovery error has its own text, and the flow stays on the recovery step so another
        // code can be entered.
        QCOMPARE(f.linkPage()->flow()->inputError(), QStringLiteral("Wrong or already used recovery code."));
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Recovery);
    }

    void webBuildOffersTheAppFirst()
    {
        AuthFixture f;
        // No pending token here: the request should not be sent until the user chooses the
        // browser.
        f.answers.insert("/auth/link/verify", {200, {}, {}, json({{"next", "totp"}})});
        // A web build opened with app=1 offers the app before verifying.
        f.start(QStringLiteral("/auth/link?app=1#token=webbbTOKENwebbbTOKEN"), net::BuildKind::Web);
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::OpenInApp);
        // The app link keeps the token in the fragment and leaves out the app=1 query.
        QCOMPARE(f.opened, QStringList{QStringLiteral("talvo://auth/link#token=webbbTOKENwebbbTOKEN")});
        // Nothing is verified while the app is offered, so the token stays unused if the app takes
        // over.
        QCOMPARE(f.sentTo(QStringLiteral("/auth/link/verify")), 0);
        f.find<QPushButton>(QStringLiteral("continueInBrowser"))->click();
        QCOMPARE(f.linkPage()->flow()->state(), auth::LinkState::Verify);
        // Continuing in the browser verifies with the client set to "web".
        QCOMPARE(f.lastBodyTo(QStringLiteral("/auth/link/verify")),
                 json({{"token", "webbbTOKENwebbbTOKEN"}, {"client", "web"}}));
        // Continuing in the browser opens nothing more.
        QCOMPARE(f.opened.size(), 1);
    }

    void signedInUserLeavesLoginForNext()
    {
        AuthFixture f;
        // With signedIn set, /me succeeds, so the sign-in page sees a signed-in user and follows
        // next.
        f.signedIn = true;
        f.start(QStringLiteral("/login?next=%2Faccount"));
        // "%2Faccount" is the encoded "/account"; the check polls because the move waits on the
        // /me answer.
        QTRY_COMPARE(f.path(), QStringLiteral("/account"));
    }

    void invalidAddressSendsNothingThenValidShowsInbox()
    {
        AuthFixture f;
        f.start(QStringLiteral("/login"));
        auto* field = f.find<QLineEdit>(QStringLiteral("emailField"));
        QVERIFY(field);
        // The email field takes focus on its own; polled because focus can arrive after the event
        // loop runs.
        QTRY_VERIFY(field->hasFocus());
        field->setText(QStringLiteral("not-an-address"));
        f.find<QPushButton>(QStringLiteral("sendButton"))->click();
        // An address without a dot in the domain is rejected on the client, so no login request
        // goes out.
        QCOMPARE(f.sentTo(QStringLiteral("/auth/login")), 0);
        // An empty name matches any object name, so this finds the first LabelledField on the
        // page, the one around the email field.
        auto* box = f.find<widgets::LabelledField>(QString());
        QVERIFY(box);
        QCOMPARE(box->noteText(), QStringLiteral("Enter a valid email address."));
        field->setText(QStringLiteral("  new@talvo.dev "));
        // Return submits like the send button, and the blanks around the address are trimmed
        // before sending.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.lastBodyTo(QStringLiteral("/auth/login")),
                 json({{"email", "new@talvo.dev"}, {"client", "desktop"}}));
        auto* page = qobject_cast<auth::LoginPage*>(f.frame->currentPage());
        // After a sent link the page switches to its check-your-inbox view, which names the
        // address.
        QVERIFY(page && page->showsCheckInbox());
        QVERIFY(f.find<QLabel>(QStringLiteral("sentText"))->text().contains(QStringLiteral("new@talvo.dev")));
        f.find<QPushButton>(QStringLiteral("sendAgain"))->click();
        // "Send again" sends a second login request for the same address.
        QCOMPARE(f.sentTo(QStringLiteral("/auth/login")), 2);
        f.find<QPushButton>(QStringLiteral("differentEmail"))->click();
        // Going back to the form keeps the text exactly as typed, blanks included.
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("emailField"))->text(), QStringLiteral("  new@talvo.dev "));
    }

    void registerModeSendsARegistrationLink()
    {
        AuthFixture f;
        f.start(QStringLiteral("/register"));
        // /register uses its own page object, named differently from the sign-in page.
        QCOMPARE(f.frame->currentPage()->objectName(), QStringLiteral("registerPage"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("authHeading"))->text(), QStringLiteral("Create your account"));
        auto* links = f.find<QLabel>(QStringLiteral("authLinks"));
        QVERIFY(links->text().startsWith(QStringLiteral("Already registered?")));
        f.find<QLineEdit>(QStringLiteral("emailField"))->setText(QStringLiteral("new@talvo.dev"));
        f.find<QPushButton>(QStringLiteral("sendButton"))->click();
        QCOMPARE(f.lastBodyTo(QStringLiteral("/auth/register")),
                 json({{"email", "new@talvo.dev"}, {"client", "desktop"}}));
        // Registration goes to /auth/register only; the login endpoint is not used.
        QCOMPARE(f.sentTo(QStringLiteral("/auth/login")), 0);
        QVERIFY(f.find<QLabel>(QStringLiteral("sentText"))
                    ->text()
                    .startsWith(QStringLiteral("We sent a registration link")));
        f.find<QPushButton>(QStringLiteral("differentEmail"))->click();
        // The links label routes by link name; "signIn" leads to the sign-in page.
        emit f.find<QLabel>(QStringLiteral("authLinks"))->linkActivated(QStringLiteral("signIn"));
        QCOMPARE(f.path(), QStringLiteral("/login"));
        QCOMPARE(f.frame->currentPage()->objectName(), QStringLiteral("loginPage"));
    }

    void expiredSessionIsToldOnSignInOnly()
    {
        AuthFixture f;
        f.signedIn = true;
        f.start(QStringLiteral("/chart"));
        // The next /me would fail; the event below tells the frame the session ended.
        f.signedIn = false;
        emit f.frame->services().events.unauthenticated(true);
        // The frame sends the user to sign-in with the page they were on as next: "/chart" encoded
        // as "%2Fchart".
        QCOMPARE(f.path(), QStringLiteral("/login?next=%2Fchart"));
        auto* notice = f.find<QLabel>(QStringLiteral("sessionExpired"));
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("Your session expired. Please sign in again."));
        f.frame->services().router.navigate(QStringLiteral("/register"));
        // The expiry notice belongs to the sign-in page only and is gone on the registration page.
        QVERIFY(!f.find<QLabel>(QStringLiteral("sessionExpired")));
    }

    void signInLinksFollowTheTheme()
    {
        AuthFixture f;
        f.start(QStringLiteral("/login"));
        auto* links = f.find<QLabel>(QStringLiteral("authLinks"));
        // The link markup carries the accent colour of the active theme by name.
        const QString dark = widgets::activeTokens().accentText.name();
        QVERIFY(links->text().contains(dark));
        f.frame->services().theme.toggle();
        const QString light = widgets::activeTokens().accentText.name();
        // The toggle must really change the accent colour, or the checks below would prove
        // nothing.
        QVERIFY(light != dark);
        QVERIFY(links->text().contains(light));
        // The markup is rebuilt with the new colour, and the colour from before the toggle is
        // gone.
        QVERIFY(!links->text().contains(dark));
    }

    void serverSwitchFloatsAtTheBottomLeft_data()
    {
        QTest::addColumn<QString>("at");
        QTest::newRow("sign-in") << QStringLiteral("/login");
        QTest::newRow("registration") << QStringLiteral("/register");
        QTest::newRow("link") << QStringLiteral("/auth/link");
        QTest::newRow("e-mail change") << QStringLiteral("/auth/email");
    }

    void serverSwitchFloatsAtTheBottomLeft()
    {
        QFETCH(QString, at);
        AuthFixture f;
        // Two allowed hosts give the sign-in screens a choice, so the floating switch is shown.
        f.allowedHosts = QStringList{"https://talvo.app", "https://eu.talvo.app"};
        f.baseUrl = QStringLiteral("https://talvo.app/api/v1");
        f.start(at);
        auto* server = f.find<ServerSwitch>(QStringLiteral("floatingServerSwitch"));
        QVERIFY(server);
        QVERIFY(server->isVisible());
        const QRect placed = server->geometry();
        QCOMPARE(placed.left(), 12);
        // QRect::bottom() is top + height - 1, hence the extra 1: a page 700 high with the
        // switch's bottom at 687 gives 700 - 687 - 1 = 12.
        QCOMPARE(f.frame->currentPage()->height() - placed.bottom() - 1, 12);
        f.frame->resize(1200, 700);
        // The 12-pixel gap holds after the frame is resized.
        QCOMPARE(f.frame->currentPage()->height() - server->geometry().bottom() - 1, 12);

        // Signed out: nothing to sign out of; the choice is stored and the interface reloads.
        QSignalSpy reloads(f.frame.get(), &AppFrame::reloadRequested);
        // Index 1 picks the second allowed host.
        emit server->comboBox()->activated(1);
        QCOMPARE(f.sentTo(QStringLiteral("/auth/logout")), 0);
        // The chosen host is stored under this key as a JSON string.
        QCOMPARE(f.store.json(QStringLiteral("talvo.desktop.host")).toString(), QStringLiteral("https://eu.talvo.app"));
        // Polled because the reload signal may come after the event loop runs; exactly one is
        // expected.
        QTRY_COMPARE(reloads.size(), 1);
    }

    void oneServerHasNoFloatingSwitch()
    {
        AuthFixture f;
        // With a single allowed host there is nothing to choose, so no floating switch is made.
        f.allowedHosts = QStringList{"https://talvo.app"};
        f.baseUrl = QStringLiteral("https://talvo.app/api/v1");
        f.start(QStringLiteral("/login"));
        QVERIFY(!f.find<ServerSwitch>(QStringLiteral("floatingServerSwitch")));
    }

    // Pictures of each screen in both themes and languages for a person to look at; only when
    // TALVO_AUTH_SCREENSHOTS names a folder.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TALVO_AUTH_SCREENSHOTS");
        // Skipping keeps ordinary runs from writing image files.
        if (folder.isEmpty())
            QSKIP("TALVO_AUTH_SCREENSHOTS is not set");
        // Every screen is shot for each of the four theme and locale pairs.
        for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("hu")}) {
                const auto shoot = [&](AuthFixture& f, const QString& name) {
                    // The short wait lets pending layout and painting settle before the grab;
                    // files are named folder/name-theme-locale.png.
                    QTest::qWait(50);
                    f.frame->grab().save(QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, theme, locale));
                };
                {
                    AuthFixture f;
                    // Theme and locale are stored before start, so the frame comes up in them.
                    f.store.setText(QStringLiteral("talvo.theme"), theme);
                    f.store.setText(i18n::kStoredLocaleKey, locale);
                    f.allowedHosts = QStringList{"https://talvo.app", "https://eu.talvo.app"};
                    f.baseUrl = QStringLiteral("https://talvo.app/api/v1");
                    f.start(QStringLiteral("/login"));
                    shoot(f, QStringLiteral("login"));
                    // No dot in the domain, so the shot shows the invalid-address note.
                    f.find<QLineEdit>(QStringLiteral("emailField"))->setText(QStringLiteral("anna@talvo"));
                    f.find<QPushButton>(QStringLiteral("sendButton"))->click();
                    shoot(f, QStringLiteral("login-invalid"));
                    f.find<QLineEdit>(QStringLiteral("emailField"))->setText(QStringLiteral("anna@talvo.dev"));
                    f.find<QPushButton>(QStringLiteral("sendButton"))->click();
                    shoot(f, QStringLiteral("inbox"));
                }
                {
                    AuthFixture f;
                    f.store.setText(QStringLiteral("talvo.theme"), theme);
                    f.store.setText(i18n::kStoredLocaleKey, locale);
                    f.answers.insert("/auth/link/verify",
                                     {200, {}, {}, json({{"next", "totp_enroll"}, {"pending_token", "p"}})});
                    f.answers.insert(
                        "/auth/totp/enroll",
                        {200,
                         {},
                         {},
                         json({{"qr_svg", kSampleQr},
                               {"otpauth_uri", "otpauth://totp/T:a?secret=JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI"}})});
                    f.answers.insert("/auth/totp/confirm",
                                     {200,
                                      {},
                                      {},
                                      json({{"token", "s"},
                                            {"recovery_codes", QJsonArray{"52su-tzdw-7wf3", "jppk-4ka8-9f6m",
                                                                          "sx7p-yzbk-arzk", "4yxs-mqh8-m96v"}}})});
                    // The token includes theme and locale, so every pair opens a different link,
                    // for example "shotdarkenTOKENxxxxxx".
                    f.start(QStringLiteral("/auth/link#token=shot") + theme + locale + QStringLiteral("TOKENxxxxxx"));
                    shoot(f, QStringLiteral("enroll"));
                    f.find<auth::SetUpView>(QStringLiteral("setUp"))->codeInput()->paste(QStringLiteral("123456"));
                    shoot(f, QStringLiteral("codes"));
                }
                {
                    AuthFixture f;
                    f.store.setText(QStringLiteral("talvo.theme"), theme);
                    f.store.setText(i18n::kStoredLocaleKey, locale);
                    f.answers.insert("/auth/link/verify",
                                     {200, {}, {}, json({{"next", "totp"}, {"pending_token", "p"}})});
                    f.answers.insert(
                        "/auth/totp/verify",
                        {422,
                         {},
                         {},
                         json({{"error", QJsonObject{{"code", "wrong_code"}, {"message", "wrong code"}}}})});
                    f.start(QStringLiteral("/auth/link#token=code") + theme + locale + QStringLiteral("TOKENxxxxxx"));
                    // A wrong code so the shot shows the incorrect-code message.
                    f.linkPage()->findChild<widgets::CodeInput*>()->paste(QStringLiteral("000000"));
                    shoot(f, QStringLiteral("verify-wrong"));
                    f.find<QPushButton>(QStringLiteral("useRecovery"))->click();
                    shoot(f, QStringLiteral("recovery"));
                }
                {
                    AuthFixture f;
                    f.store.setText(QStringLiteral("talvo.theme"), theme);
                    f.store.setText(i18n::kStoredLocaleKey, locale);
                    f.answers.insert("/auth/link/verify",
                                     {400,
                                      {},
                                      {},
                                      json({{"error", QJsonObject{{"code", "invalid_link"},
                                                                  {"message", "the link expired"},
                                                                  {"details", QJsonObject{{"reason", "expired"}}}}}})});
                    f.start(QStringLiteral("/auth/link#token=expd") + theme + locale + QStringLiteral("TOKENxxxxxx"));
                    shoot(f, QStringLiteral("expired"));
                }
                {
                    AuthFixture f;
                    f.store.setText(QStringLiteral("talvo.theme"), theme);
                    f.store.setText(i18n::kStoredLocaleKey, locale);
                    f.answers.insert(
                        "/auth/link/verify",
                        {429,
                         {},
                         {{"Retry-After", "12"}},
                         json({{"error", QJsonObject{{"code", "rate_limited"}, {"message", "too many requests"}}}})});
                    // The 12-second Retry-After gives the paused text its wait.
                    f.start(QStringLiteral("/auth/link#token=wait") + theme + locale + QStringLiteral("TOKENxxxxxx"));
                    shoot(f, QStringLiteral("paused"));
                }
            }
        }
        // Leaves the locale English after the Hungarian shots.
        i18n::setLocale(QStringLiteral("en"));
    }
};

int runLinkFlowTests(int argc, char** argv)
{
    LinkFlowTest test;
    // Runs every slot of the suite and returns QTest's result, zero when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_link_flow.moc"
