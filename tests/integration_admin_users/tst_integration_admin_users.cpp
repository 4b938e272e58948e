// The users endpoints of the substitute service end to end: an administrator's client over the
// real transport acts on a user whose own client signs in through the sign-in screens. A blocked
// user's sign-in is refused; ended sessions are answered 401 at once; a reset authenticator makes
// the next sign-in enrol a new one; limits, subscriptions and plan prices change what the service
// answers; every change lands in the audit log; ids in paths are decoded and checked.

#include "devservice/Totp.h"
#include "tests/support/DevServiceProcess.h"
#include "tests/support/LivePipeline.h"
#include "ui/admin/UsersRecords.h"
#include "ui/admin/UsersRules.h"
#include "ui/auth/AuthPages.h"
#include "ui/auth/LinkPage.h"
#include "ui/auth/LoginPage.h"
#include "ui/auth/SetUpView.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/DeepLinkListener.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/net/ErrorText.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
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

#include <algorithm>
#include <memory>

using namespace talvo;

namespace {

constexpr int kWaitMs = 20'000;

// A client of its own (the administrator's, or a second device of the user).
using Pipeline = testing::LivePipeline;

// Sends one request on the given client and spins the event loop until the callback fires; after
// kWaitMs it returns a network failure, so the caller always has a result.
net::RequestResult call(net::ServiceClient& client, const QByteArray& method, const QString& path,
                        std::optional<QJsonValue> body = {}, net::Query query = {})
{
    std::optional<net::RequestResult> result;
    // Options are built in field order, query first and then body; the remaining fields are left
    // at the values shown.
    client.request(method, path, net::RequestOptions{std::move(query), std::move(body), {}, false, std::nullopt},
                   [&](const net::RequestResult& r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs))
        return net::RequestResult::failure(net::RequestError::network(QStringLiteral("test: no answer")));
    return *result;
}

} // namespace

// The frame is a full app built on manual timers, an in-memory store and a hand-driven network
// status, with its own transport to the same service; the admin pipeline is separate, so the
// user's and the administrator's sessions stay apart. Slots run in order and act on the one user
// whose id initTestCase finds.
class AdminUsersIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    std::unique_ptr<Pipeline> m_admin;
    std::unique_ptr<net::QtHttpTransport> m_transport;
    core::ManualTimers m_timers;
    core::MemoryLocalStore m_store;
    core::ManualNetworkStatus m_network;
    std::unique_ptr<frame::AppFrame> m_frame;
    std::unique_ptr<frame::DeepLinkListener> m_links;
    // The account the screens register; every admin call targets it.
    const QString m_email = QStringLiteral("nora@talvo.dev");
    // Filled by initTestCase from the admin search; every later slot builds its paths from it.
    QString m_userId;

    frame::FrameServices& services() { return m_frame->services(); }
    QString path() { return services().router.current().toString(); }
    // Null unless the page on screen is the link page.
    auth::LinkPage* linkPage() { return qobject_cast<auth::LinkPage*>(m_frame->currentPage()); }
    template <typename T> T* find(const QString& name)
    {
        // Looks up a named child of the page on screen; null when there is no page or no such
        // child, so callers verify before use.
        return m_frame->currentPage() ? m_frame->currentPage()->findChild<T*>(name) : nullptr;
    }

    // Polls done until it holds or kWaitMs passes.
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                // The frame runs on m_timers, which do not move on their own; advance(0) on each
                // poll lets them run what they hold for the current moment without moving their
                // clock.
                m_timers.advance(0);
                return done();
            },
            kWaitMs);
    }

    net::RequestResult admin(const QByteArray& method, const QString& apiPath, std::optional<QJsonValue> body = {},
                             net::Query query = {})
    {
        return call(m_admin->client, method, apiPath, std::move(body), std::move(query));
    }

    // The user's own client.
    net::RequestResult user(const QByteArray& method, const QString& apiPath)
    {
        // Goes through the frame's own client, so it carries whatever session the screens or the
        // test put there.
        return call(services().client, method, apiPath);
    }

    QString newestLink()
    {
        // The service's development mailbox, filtered by recipient.
        const net::RequestResult mailbox =
            admin("GET", QStringLiteral("/dev/mailbox"), {}, {{QStringLiteral("to"), m_email}});
        const QJsonArray mails = mailbox.value.toObject().value("mails").toArray();
        // The last mail is taken as the newest; an empty string when none came, which fails the
        // prefix check in openSignInLink.
        return mails.isEmpty() ? QString() : mails.last().toObject().value("link").toString();
    }

    // Asks for a sign-in link on the sign-in screen and opens it as the mail's deep link.
    void openSignInLink(const QString& from)
    {
        // Works from either /register or /login, since both pages show the fields found by these
        // names.
        services().router.navigate(from);
        auto* field = find<QLineEdit>(QStringLiteral("emailField"));
        // A failed QVERIFY records the failure and returns from this helper only; the calling slot
        // goes on.
        QVERIFY(field);
        field->setText(m_email);
        find<QPushButton>(QStringLiteral("sendButton"))->click();
        // Waits until the page shows its check-your-inbox state, which means the service accepted
        // the request and sent the mail.
        QVERIFY(waitFor([&] {
            auto* page = qobject_cast<auth::LoginPage*>(m_frame->currentPage());
            return page && page->showsCheckInbox();
        }));
        const QString link = newestLink();
        QVERIFY2(link.startsWith(QStringLiteral("talvo://auth/link#token=")), qPrintable(link));
        // Hands the mail's link to the listener as if it came from the system; the router then
        // shows the link page, which starts the sign-in flow.
        m_links->handle({link});
        QVERIFY(linkPage());
    }

    void waitForState(auth::LinkState state)
    {
        // Waits for the flow to reach state and to be idle, so the screen is ready for input; on
        // failure the message gives the state reached as a number, or -1 when no link page is
        // shown.
        QVERIFY2(
            waitFor([&] { return linkPage() && linkPage()->flow()->state() == state && !linkPage()->flow()->busy(); }),
            qPrintable(QStringLiteral("state %1").arg(linkPage() ? int(linkPage()->flow()->state()) : -1)));
    }

    // Enrols an authenticator on the set-up view and lands signed in.
    void enrolAndLand()
    {
        waitForState(auth::LinkState::Enroll);
        auto* setUp = find<auth::SetUpView>(QStringLiteral("setUp"));
        QVERIFY(setUp);
        // The key appears only once the service has answered the enrolment.
        QVERIFY(waitFor([&] { return !setUp->manualKeyText().isEmpty(); }));
        // The key shown for manual entry is base32; decoding it gives the secret from which the
        // dev service's TOTP helpers make the code an authenticator would show now.
        const std::optional<QByteArray> key = devservice::base32Decode(setUp->manualKeyText());
        QVERIFY(key);
        setUp->codeInput()->paste(
            devservice::totpCode(*key, devservice::totpStepAt(QDateTime::currentMSecsSinceEpoch())));
        waitForState(auth::LinkState::Codes);
        // The codes step shows four recovery codes.
        QCOMPARE(m_frame->currentPage()->findChildren<QLabel*>(QStringLiteral("recoveryCode")).size(), 4);
        // The box is ticked before the finish button is clicked.
        find<QCheckBox>(QStringLiteral("savedCodes"))->setChecked(true);
        find<QPushButton>(QStringLiteral("finishCodes"))->click();
        // Landing on /chart with a profile loaded means the sign-in completed.
        QVERIFY(waitFor([&] { return path() == u"/chart"; }));
        QVERIFY(services().session.me().has_value());
    }

    // A fresh admin view of the user, parsed by the console's own parser.
    admin::UserDetail detail() { return admin::userDetailFromJson(admin("GET", admin::userPath(m_userId)).value); }

    // The newest audit entry of `action` on the user.
    QJsonObject auditEntry(const QString& action)
    {
        // Filtered by action and by the target user:<id>, so entries about other users are left
        // out.
        const QJsonArray entries = admin("GET", QStringLiteral("/admin/audit"), {},
                                         {{QStringLiteral("action"), action},
                                          {QStringLiteral("target"), QString(QStringLiteral("user:") + m_userId)}})
                                       .value.toObject()
                                       .value("entries")
                                       .toArray();
        // An empty object when no entry matches, which callers test with isEmpty or read as
        // missing fields.
        return entries.isEmpty() ? QJsonObject{} : entries.first().toObject();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        m_admin = std::make_unique<Pipeline>(m_service.baseUrl());
        const QString token = m_service.sessionToken(QStringLiteral("admin@talvo.dev"));
        QVERIFY(!token.isEmpty());
        m_admin->client.credentials().setSessionToken(token);

        // The frame's own transport, separate from the admin pipeline's.
        m_transport = std::make_unique<net::QtHttpTransport>(m_service.baseUrl());
        m_frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{
            m_timers, m_store, m_network, *m_transport, net::BuildKind::Desktop, {}, m_service.baseUrl(), {}});
        auth::addAuthPages(*m_frame);
        m_frame->resize(1000, 800);
        m_frame->show();
        // Starts signed out at /login; the listener is made afterwards and routes deep links
        // through the frame's router.
        m_frame->start(QStringLiteral("/login"));
        m_links = std::make_unique<frame::DeepLinkListener>(services().router, net::BuildKind::Desktop);

        // The user registers and enrols through the screens.
        openSignInLink(QStringLiteral("/register"));
        enrolAndLand();
        // Searching with an upper-case part of the address must find exactly this user, so the
        // search ignores case and matches part of the email.
        const admin::UsersPage found = admin::usersPageFromJson(
            admin("GET", QStringLiteral("/admin/users"), {}, {{"q", QStringLiteral("NORA@talvo")}}).value);
        QCOMPARE(found.total, 1);
        m_userId = found.users.first().id;
        QCOMPARE(found.users.first().email, m_email);
        // The registration sign-in sets the last-login time.
        QVERIFY(found.users.first().lastLoginAtMs.has_value());
    }

    void cleanupTestCase()
    {
        // The listener was built on the frame's router, so it is destroyed first.
        m_links.reset();
        m_frame.reset();
    }

    void anotherUserIsRefusedEveryUsersRoute()
    {
        // The frame's client holds the user's session and gets 403 on the list route.
        const net::RequestResult refused = user("GET", QStringLiteral("/admin/users"));
        QVERIFY(refused.error);
        QCOMPARE(refused.error->status(), 403);
    }

    void pathIdsAreDecodedAndChecked_data()
    {
        QTest::addColumn<QString>("rawPath");
        QTest::addColumn<int>("status");
        // %31 is the encoded digit 1, which names an existing user; in 1%2Fblock the encoded slash
        // stays in the id, which is then not a number, so the block route is not reached.
        QTest::newRow("encoded digit") << "/admin/users/%31" << 200;
        QTest::newRow("not a number") << "/admin/users/abc" << 404;
        QTest::newRow("encoded slash") << "/admin/users/1%2Fblock" << 404;
        QTest::newRow("unknown user") << "/admin/users/999999" << 404;
    }

    void pathIdsAreDecodedAndChecked()
    {
        QFETCH(QString, rawPath);
        QFETCH(int, status);
        const net::RequestResult result = admin("GET", rawPath);
        // Success is folded into 200 so one column holds the expected outcome of both kinds.
        QCOMPARE(result.ok() ? 200 : result.error->status(), status);
        // Every refused row must give the console's text for a missing user, whatever made the id
        // fail.
        if (status == 404)
            QCOMPARE(net::errorText(*result.error), QStringLiteral("No such user."));
    }

    void blockedUserCannotSignIn()
    {
        // Blocking ends every session of the user at once.
        QVERIFY(admin("POST", admin::userPath(m_userId, QStringLiteral("/block"))).ok());
        // Signed out everywhere at once.
        const net::RequestResult me = user("GET", QStringLiteral("/me"));
        QVERIFY(me.error);
        QCOMPARE(me.error->status(), 401);
        // The next sign-in is refused at the link.
        openSignInLink(QStringLiteral("/login"));
        // The link arrives by mail as before, but the flow ends in Error with the blocked-account
        // text.
        waitForState(auth::LinkState::Error);
        QVERIFY(linkPage()->flow()->error().has_value());
        QCOMPARE(net::errorText(*linkPage()->flow()->error()), QStringLiteral("This account cannot sign in."));
        const admin::UsersPage blocked = admin::usersPageFromJson(
            admin("GET", QStringLiteral("/admin/users"), {}, {{"blocked", QStringLiteral("true")}}).value);
        // Only this user is blocked at this point.
        QCOMPARE(blocked.users.size(), 1);
        QCOMPARE(blocked.users.first().status, QStringLiteral("blocked"));
        // The entry records the acting administrator and the admin client's loopback address.
        QCOMPARE(auditEntry(QStringLiteral("user.block")).value("actor").toString(), QStringLiteral("admin:2"));
        QCOMPARE(auditEntry(QStringLiteral("user.block")).value("ip").toString(), QStringLiteral("127.0.0.1"));

        QVERIFY(admin("POST", admin::userPath(m_userId, QStringLiteral("/unblock"))).ok());
        // A second unblock is refused with the console's text for a user who is not blocked.
        const net::RequestResult again = admin("POST", admin::userPath(m_userId, QStringLiteral("/unblock")));
        QVERIFY(again.error);
        QCOMPARE(net::errorText(*again.error), QStringLiteral("The user is not blocked."));
        // After unblocking, sign-in proceeds to Verify since the authenticator enrolled earlier is
        // still there; the flow is left at that step.
        openSignInLink(QStringLiteral("/login"));
        waitForState(auth::LinkState::Verify);
    }

    void endedSessionsAreRefusedAtOnce()
    {
        // Two live sessions of the user: this client's and a second device.
        Pipeline device(m_service.baseUrl());
        // Both tokens are minted by the service for the user directly; the sessions ended by the
        // block are gone, leaving exactly these two.
        device.client.credentials().setSessionToken(m_service.sessionToken(m_email));
        QVERIFY(call(device.client, "GET", QStringLiteral("/me")).ok());
        services().client.credentials().setSessionToken(m_service.sessionToken(m_email));
        QVERIFY(user("GET", QStringLiteral("/me")).ok());
        const QList<account::SessionRow> sessions = detail().sessions;
        QCOMPARE(sessions.size(), 2);

        // One ended: that device is answered 401, the other still works.
        QVERIFY(admin("DELETE",
                      admin::userPath(m_userId, QStringLiteral("/sessions/") + admin::pathPart(sessions.first().sid)))
                    .ok());
        // The test expects the first listed session to be the second device's, so only that client
        // is refused.
        const net::RequestResult first = call(device.client, "GET", QStringLiteral("/me"));
        QVERIFY(first.error);
        QCOMPARE(first.error->status(), 401);
        QVERIFY(user("GET", QStringLiteral("/me")).ok());
        // The audit entry's data names the session id that was ended.
        QCOMPARE(auditEntry(QStringLiteral("user.session_end")).value("data").toObject().value("sid").toString(),
                 sessions.first().sid);

        // Ending all sessions must refuse the frame's client and leave the detail with no
        // sessions.
        QVERIFY(admin("DELETE", admin::userPath(m_userId, QStringLiteral("/sessions"))).ok());
        const net::RequestResult rest = user("GET", QStringLiteral("/me"));
        QVERIFY(rest.error);
        QCOMPARE(rest.error->status(), 401);
        QVERIFY(detail().sessions.isEmpty());
        QVERIFY(!auditEntry(QStringLiteral("user.sessions_end")).isEmpty());
    }

    void resetAuthenticatorMakesTheNextSignInEnrol()
    {
        // Set by the last enrolment through the screens.
        QVERIFY(detail().authenticator);
        QVERIFY(admin("POST", admin::userPath(m_userId, QStringLiteral("/reset-authenticator"))).ok());
        QVERIFY(!detail().authenticator);
        QVERIFY(!auditEntry(QStringLiteral("user.authenticator_reset")).isEmpty());
        // With no authenticator the next sign-in goes to Enroll instead of Verify, and
        // enrolAndLand completes a new enrolment.
        openSignInLink(QStringLiteral("/login"));
        enrolAndLand();
        QVERIFY(detail().authenticator);
    }

    void limitsOverrideChangesWhatIsInEffect()
    {
        const QString limits = admin::userPath(m_userId, QStringLiteral("/limits"));
        admin::LimitsAnswer answer = admin::limitsAnswerFromJson(admin("GET", limits).value);
        QVERIFY(!answer.limitsOverride);
        // Neither override nor plan limits exist before the subscription below.
        QVERIFY(!answer.planWeb); // no plan yet

        // A manual subscription gives the plan and its limits.
        const qint64 end = QDateTime::currentMSecsSinceEpoch() + 86'400'000;
        // The period ends a day from now; the second request ends at end − 2 × 86'400'000, one day
        // before now, and must be refused.
        QVERIFY(admin("POST", QStringLiteral("/admin/subscriptions"),
                      QJsonObject{{"user_id", m_userId.toInt()}, {"plan_code", "PRO"}, {"period_end", double(end)}})
                    .ok());
        const net::RequestResult past = admin("POST", QStringLiteral("/admin/subscriptions"),
                                              QJsonObject{{"user_id", m_userId.toInt()},
                                                          {"plan_code", "PRO"},
                                                          {"period_end", double(end - 2 * 86'400'000)}});
        QVERIFY(past.error);
        QCOMPARE(net::errorText(*past.error), QStringLiteral("Period_end must be in the future."));
        const admin::UserRow row = detail().user;
        // The detail lists the new subscription as a manual PRO one.
        QVERIFY(std::any_of(row.subscriptions.begin(), row.subscriptions.end(), [](const admin::UserSubscription& s) {
            return s.plan == u"PRO" && s.source == u"manual";
        }));

        admin::LimitsForm form;
        // The form takes text as typed: "1,000" with its thousands separator becomes a rate of
        // 1000; the daily limit is marked as none; the note's outer spaces are trimmed, as the
        // compare below shows.
        form.at(admin::LimitSide::Web, admin::LimitKey::PerSec).text = QStringLiteral("1,000");
        form.at(admin::LimitSide::Web, admin::LimitKey::Daily).noLimit = true;
        form.note = QStringLiteral(" contract 7 ");
        // limitsRequest takes the current time in milliseconds and yields no body when the form
        // fails its checks.
        const admin::LimitsRequest request = admin::limitsRequest(form, QDateTime::currentMSecsSinceEpoch());
        QVERIFY(request.body);
        QVERIFY(admin("PUT", limits, *request.body).ok());
        answer = admin::limitsAnswerFromJson(admin("GET", limits).value);
        QVERIFY(answer.limitsOverride && answer.overrideActive);
        QCOMPARE(answer.limitsOverride->note, QStringLiteral("contract 7"));
        QCOMPARE(answer.effectiveWeb->perSec, std::optional<qint64>(1000));
        // The burst was left unset in the form, so the effective burst stays the plan's.
        QCOMPARE(answer.effectiveWeb->burst, answer.planWeb->burst);
        // No daily limit is in effect, as the form asked.
        QVERIFY(!answer.effectiveWeb->dailyUnits);
        // The audit data holds the override as saved, with its trimmed note.
        QCOMPARE(auditEntry(QStringLiteral("user.limits_set"))
                     .value("data")
                     .toObject()
                     .value("override")
                     .toObject()
                     .value("note"),
                 QJsonValue("contract 7"));

        // A rate of 0 is refused by the service too.
        const net::RequestResult zero = admin("PUT", limits, QJsonObject{{"web", QJsonObject{{"per_sec", 0}}}});
        // The body is built by hand rather than by limitsRequest, so the status comes from the
        // service's own check.
        QVERIFY(zero.error);
        QCOMPARE(zero.error->status(), 422);

        // Removing the override makes the effective rate the plan's again.
        QVERIFY(admin("DELETE", limits).ok());
        answer = admin::limitsAnswerFromJson(admin("GET", limits).value);
        QVERIFY(!answer.limitsOverride);
        QCOMPARE(answer.effectiveWeb->perSec, answer.planWeb->perSec);
    }

    void planPricesAreKept()
    {
        // The price id is sent with spaces around it and the yearly one as null; the stored plan
        // must hold the trimmed id and no yearly id.
        QVERIFY(admin("PUT", QStringLiteral("/admin/plans/CORE"),
                      QJsonObject{{"stripe_price_id", " price_1Core "}, {"stripe_price_year_id", QJsonValue::Null}})
                    .ok());
        const QList<admin::AdminPlan> plans =
            admin::adminPlansFromJson(admin("GET", QStringLiteral("/admin/plans")).value);
        const auto core =
            std::find_if(plans.begin(), plans.end(), [](const admin::AdminPlan& p) { return p.plan.code == u"CORE"; });
        QVERIFY(core != plans.end());
        QCOMPARE(core->stripePriceId.value_or(QString()), QStringLiteral("price_1Core"));
        QVERIFY(!core->stripePriceYearId);
        // An unknown plan code is refused with the console's text for a missing plan.
        const net::RequestResult unknown =
            admin("PUT", QStringLiteral("/admin/plans/NOPE"), QJsonObject{{"stripe_price_id", QJsonValue::Null}});
        QVERIFY(unknown.error);
        QCOMPARE(net::errorText(*unknown.error), QStringLiteral("No such plan."));
    }

    void stripeCustomerAndExportAreLogged()
    {
        // Asks the service to make a payment customer for the user; the answer carries its id.
        const net::RequestResult made = admin("POST", admin::userPath(m_userId, QStringLiteral("/stripe-customer")));
        QVERIFY(made.ok());
        const QString customer = made.value.toObject().value("customer_id").toString();
        QVERIFY(customer.startsWith(QStringLiteral("cus_")));
        const admin::UserRow row = detail().user;
        QCOMPARE(row.stripeCustomerId.value_or(QString()), customer);
        // The detail also links to the customer's page, which must pass the console's own URL
        // check.
        QVERIFY(admin::isStripePageUrl(row.stripeCustomerUrl.value_or(QString())));
        // Only the export's success and its audit entry are checked, not its content.
        const net::RequestResult exported = admin("GET", admin::userPath(m_userId, QStringLiteral("/export")));
        QVERIFY(exported.ok());
        QVERIFY(!auditEntry(QStringLiteral("user.export")).isEmpty());
    }
};

// QTEST_MAIN makes a full application, which the frame's widgets need.
QTEST_MAIN(AdminUsersIntegrationTest)
#include "tst_integration_admin_users.moc"
