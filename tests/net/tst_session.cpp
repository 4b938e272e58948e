// The session: loading /me, waiting out a pause, the end of a session, sign-out, the checkout
// return and the locale follower.

#include "PipelineFixture.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/CurrentUser.h"
#include "ui/net/LocaleFollower.h"
#include "ui/net/Session.h"
#include "ui/net/TokenRenewal.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace talvo;
using namespace talvo::net;

// Registers std::optional<int> with the meta-type system so that the test data column of that type
// can hold it; without this the data column in planDaysAreReadSafely_data would not compile.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Builds a /me answer for user 7 on the Pro plan: the telegram feature lists one entry, the api
// feature has an empty list, view_days is 365 and token_age_s is 10. The expiry defaults to 7200
// seconds. Passing QJsonValue::Undefined as expiresIn leaves token_expires_in_s out altogether,
// which missingLifetimeStopsRenewal relies on.
QJsonObject me(const QString& locale = QStringLiteral("en"), QJsonValue expiresIn = 7200)
{
    QJsonObject user{
        {"id", 7},
        {"email", "trader@talvo.dev"},
        {"role", "user"},
        {"plan", "Pro"},
        {"locale", locale},
        {"entitlements", QJsonObject{{"features", QJsonObject{{"telegram", QJsonArray{"core"}}, {"api", QJsonArray{}}}},
                                     {"view_days", 365}}},
        {"token_age_s", 10}};
    // An undefined value stands for "absent", so the key is left out rather than stored.
    if (!expiresIn.isUndefined())
        user.insert("token_expires_in_s", expiresIn);
    return user;
}

// Members are built in declaration order, so renewal must come before session, which takes it by
// reference.
struct SessionFixture : testing::PipelineFixture {
    // The random source always returns 0.0, so every run computes the same due times.
    TokenRenewal renewal{client, timers, [] { return 0.0; }};
    Session session{client, renewal};
    SessionFixture()
    {
        // The client is given the renewal and a session token, so requests go out signed in. Tests
        // that need a signed-out start forget the token themselves.
        client.setTokenRenewal(&renewal);
        client.credentials().setSessionToken(QStringLiteral("token"));
    }
};

} // namespace

class SessionTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function. accountLanguageWins switches the locale to hu, and without
    // this reset that locale would carry over into the tests that follow.
    void cleanup() { i18n::setLocale(QStringLiteral("en")); }

    // start() keeps loading() true until /me answers. A feature counts only if its list has
    // entries, so telegram passes while api and the unlisted export fail. The lifetime of 7200
    // seconds gives the renewal a due time.
    void signedInWithAccessFlags()
    {
        SessionFixture f;
        f.session.start();
        QVERIFY(f.session.loading());
        f.transport.answerJson(me());
        QVERIFY(!f.session.loading());
        QVERIFY(f.session.me().has_value());
        QVERIFY(f.session.me()->hasFeature(QStringLiteral("telegram")));
        QVERIFY(!f.session.me()->hasFeature(QStringLiteral("api"))); // empty list
        QVERIFY(!f.session.me()->hasFeature(QStringLiteral("export")));
        QCOMPARE(f.session.me()->viewDays.value_or(0), 365);
        QVERIFY(f.renewal.dueAtMs().has_value());
    }

    // The plan's days of view and of replay: only a finite number at or above 0 counts, a
    // fraction keeps its whole days and a huge number is capped instead of overflowing.
    void planDaysAreReadSafely_data()
    {
        QTest::addColumn<QJsonValue>("days");
        QTest::addColumn<std::optional<int>>("expected");
        // An empty optional means the field must stay unset, which is not the same as the "0" row,
        // where zero is a valid number of days.
        const std::optional<int> none;
        QTest::newRow("30") << QJsonValue(30) << std::optional(30);
        QTest::newRow("0") << QJsonValue(0) << std::optional(0);
        QTest::newRow("a fraction") << QJsonValue(7.9) << std::optional(7);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << none;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << none;
        QTest::newRow("negative") << QJsonValue(-1) << none;
        QTest::newRow("text") << QJsonValue(QStringLiteral("30")) << none;
        QTest::newRow("infinite") << QJsonValue(std::numeric_limits<double>::infinity()) << none;
        QTest::newRow("not a number") << QJsonValue(std::numeric_limits<double>::quiet_NaN()) << none;
        QTest::newRow("beyond int") << QJsonValue(1e12) << std::optional(std::numeric_limits<int>::max());
    }

    // Every row is checked under both history_days and view_days, so the two fields must follow
    // the same reading rules. The key is printed when a check fails.
    void planDaysAreReadSafely()
    {
        QFETCH(QJsonValue, days);
        QFETCH(std::optional<int>, expected);
        for (const QString& key : {QStringLiteral("history_days"), QStringLiteral("view_days")}) {
            // The entitlements are rebuilt on each pass with only the key under test, so the other
            // day field stays absent.
            QJsonObject entitlements{{"features", QJsonObject{}}};
            if (!days.isUndefined())
                entitlements.insert(key, days);
            QJsonObject answer = me();
            // This replaces the entitlements that me() carries. Otherwise view_days would read 365
            // in the "absent" and bad-value rows.
            answer.insert("entitlements", entitlements);
            const std::optional<CurrentUser> user = currentUserFromJson(answer);
            // A bad day value must not reject the whole user; it only leaves that one field unset.
            QVERIFY(user);
            const std::optional<int> read = key == QLatin1String("history_days") ? user->historyDays : user->viewDays;
            QVERIFY2(read == expected, qPrintable(key));
        }
    }

    // The token is forgotten before start(), so the 401 answers a request made without a session.
    // No user is loaded, and expired() stays false.
    void unauthorisedAtStartIsSignedOutWithoutExpiry()
    {
        SessionFixture f;
        f.client.credentials().forgetSessionToken();
        // The spy's bool argument separates an expiry (true, as emitted in expiredSessionEnds)
        // from a plain end of session.
        QSignalSpy unauthenticated(&f.events, &core::AppEvents::unauthenticated);
        f.session.start();
        f.transport.answer(401, R"({"error":{"code":"unauthenticated","message":"authentication required"}})");
        QVERIFY(!f.session.loading());
        QVERIFY(!f.session.me());
        QVERIFY(!f.session.expired());
        // The pipeline may announce the end of the session, but never as an expiry.
        for (const QList<QVariant>& event : unauthenticated)
            QCOMPARE(event.first().toBool(), false);
    }

    // A status of 0 stands for a request with no answer, which is sent through transport.fail() in
    // the test below.
    void failuresOtherThanAuthKeepTheUser_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("500 keeps") << 500 << true;
        QTest::newRow("403 drops") << 403 << false;
        QTest::newRow("no answer drops") << 0 << false;
    }

    void failuresOtherThanAuthKeepTheUser()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        SessionFixture f;
        f.session.start();
        f.transport.answerJson(me());
        // The user is loaded first, so the failing answer hits a session that is already signed
        // in.
        f.session.reload();
        if (status == 0)
            f.transport.fail();
        else
            f.transport.answer(status);
        QCOMPARE(f.session.me().has_value(), kept);
    }

    void unreadableAnswerKeepsTheSession_data()
    {
        QTest::addColumn<bool>("signedInBefore");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("at start, not JSON") << false << QByteArray("<html>captive portal</html>");
        // This body is valid JSON but carries a string id, so it parses without making a user.
        QTest::newRow("at start, not a user") << false << QByteArray(R"({"id":"seven"})");
        QTest::newRow("signed in, not JSON") << true << QByteArray("<html>captive portal</html>");
        QTest::newRow("signed in, empty") << true << QByteArray();
    }
    // A 200 for /me whose body cannot be read: the user is neither signed out nor forgotten, the
    // failure is kept, and /me is asked again after a while.
    void unreadableAnswerKeepsTheSession()
    {
        QFETCH(bool, signedInBefore);
        QFETCH(QByteArray, body);
        SessionFixture f;
        f.session.start();
        if (signedInBefore) {
            f.transport.answerJson(me());
            f.session.reload();
        }
        f.transport.answer(200, body);
        QCOMPARE(f.session.me().has_value(), signedInBefore);
        // At start, no user was ever loaded, so loading stays true. When signed in before, the old
        // user stays and loading is false while the error is kept.
        QCOMPARE(f.session.loading(), !signedInBefore);
        QVERIFY(f.session.loadError().has_value());
        // The token is untouched: an unreadable body is not treated as an end of session.
        QCOMPARE(f.client.credentials().sessionToken(), QStringLiteral("token"));

        // Counting from the failure, nothing is sent at kUnreadableRetryMs − 1 ms. Exactly at
        // kUnreadableRetryMs, one /me request goes out.
        const int sent = f.transport.sentCount();
        f.timers.advance(Session::kUnreadableRetryMs - 1);
        QCOMPARE(f.transport.sentCount(), sent);
        f.timers.advance(1);
        QCOMPARE(f.transport.sentCount(), sent + 1);
        QCOMPARE(f.transport.pathOf(sent), QStringLiteral("/me"));
        f.transport.answerJson(me());
        QVERIFY(f.session.me().has_value());
        QVERIFY(!f.session.loading());
        QVERIFY(!f.session.loadError());
        f.timers.advance(Session::kUnreadableRetryMs);
        QCOMPARE(f.transport.sentCount(), sent + 1); // no more retries once answered
    }

    // Retry-After 4 is in seconds. The first request is the only one sent until 4000 ms have
    // passed, the session stays loading throughout, and the second /me goes out at 4000 ms.
    void pauseIsWaitedOut()
    {
        SessionFixture f;
        f.session.start();
        f.transport.answer(429, {}, {{"Retry-After", "4"}});
        QVERIFY(f.session.loading());
        QCOMPARE(f.transport.sentCount(), 1);
        f.timers.advance(4000);
        QCOMPARE(f.transport.sentCount(), 2);
        f.transport.answerJson(me());
        QVERIFY(f.session.me().has_value());
    }

    // gate.close(5) starts a five-second pause before start(). At 4999 ms nothing is sent, and at
    // 5000 ms the first request, /me, goes out.
    void loadWaitsForAPauseAlreadyOn()
    {
        SessionFixture f;
        f.gate.close(5);
        f.session.start();
        f.timers.advance(4999);
        QCOMPARE(f.transport.sentCount(), 0);
        QVERIFY(f.session.loading());
        f.timers.advance(1);
        QCOMPARE(f.transport.sentCount(), 1);
        QCOMPARE(f.transport.pathOf(0), QStringLiteral("/me"));
        f.transport.answerJson(me());
        QVERIFY(f.session.me().has_value());
        QVERIFY(!f.session.loading());
    }

    // The pieces are built by hand so that the Session can live in a unique_ptr and be destroyed
    // while it waits out the 429. Running past the four-second wait must then send nothing, so no
    // pending retry reaches the destroyed session. The renewal is declared first and outlives it.
    void goneSessionLeavesNoLoadWaiting()
    {
        testing::PipelineFixture f;
        TokenRenewal renewal{f.client, f.timers, [] { return 0.0; }};
        f.client.credentials().setSessionToken(QStringLiteral("token"));
        auto session = std::make_unique<Session>(f.client, renewal);
        session->start();
        f.transport.answer(429, {}, {{"Retry-After", "4"}});
        session.reset();
        f.timers.advance(5000);
        QCOMPARE(f.transport.sentCount(), 1);
    }

    // unauthenticated(true) clears the user, the token and the renewal's due time, and sets
    // expired(). A later successful load with a new token clears expired() again.
    void expiredSessionEnds()
    {
        SessionFixture f;
        f.session.start();
        f.transport.answerJson(me());
        emit f.events.unauthenticated(true);
        QVERIFY(!f.session.me());
        QVERIFY(f.session.expired());
        QVERIFY(f.client.credentials().sessionToken().isEmpty());
        QVERIFY(!f.renewal.dueAtMs());
        // Signing in again clears the notice.
        f.client.credentials().setSessionToken(QStringLiteral("again"));
        f.session.reload();
        f.transport.answerJson(me());
        QVERIFY(!f.session.expired());
    }

    // Without token_expires_in_s the user still loads, but the renewal is left with no due time.
    void missingLifetimeStopsRenewal()
    {
        SessionFixture f;
        f.session.start();
        f.transport.answerJson(me(QStringLiteral("en"), QJsonValue::Undefined));
        QVERIFY(f.session.me().has_value());
        QVERIFY(!f.renewal.dueAtMs());
    }

    // The renewed event makes the session ask /me again as the second request, right after the
    // initial load.
    void renewedReloadsTheUser()
    {
        SessionFixture f;
        f.session.start();
        f.transport.answerJson(me());
        emit f.events.renewed();
        QCOMPARE(f.transport.pathOf(1), QStringLiteral("/me"));
    }

    // The user and the token are forgotten locally even though the server answers 500. The
    // callback still receives the error.
    void signOutForgetsEvenWhenTheRequestFails()
    {
        SessionFixture f;
        f.session.start();
        f.transport.answerJson(me());
        std::optional<RequestError> reported;
        f.session.signOut([&](const std::optional<RequestError>& error) { reported = error; });
        f.transport.answer(500);
        QVERIFY(!f.session.me());
        QVERIFY(f.client.credentials().sessionToken().isEmpty());
        QVERIFY(reported.has_value());
    }

    // The two calls run in sequence: /auth/logout-all goes first, /auth/logout is sent only after
    // its 204, and the user is cleared once that second call answers.
    void signOutEverywhere()
    {
        SessionFixture f;
        f.session.start();
        f.transport.answerJson(me());
        f.session.signOutEverywhere();
        QCOMPARE(f.transport.pathOf(1), QStringLiteral("/auth/logout-all"));
        f.transport.answer(204);
        QCOMPARE(f.transport.pathOf(2), QStringLiteral("/auth/logout"));
        f.transport.answer(204);
        QVERIFY(!f.session.me());
    }

    // Only checkout=success on /account/subscription counts. A cancel there, or a success on
    // another route, sends nothing, so the count stays at the initial /me. The trigger sends
    // /auth/refresh first, and /me follows only once the new token has arrived.
    void checkoutReturnRefreshesThenReloads()
    {
        SessionFixture f;
        f.session.start();
        f.transport.answerJson(me());
        f.session.routeChanged(QStringLiteral("/account/subscription"), QStringLiteral("checkout=cancel"));
        f.session.routeChanged(QStringLiteral("/account/profile"), QStringLiteral("checkout=success"));
        QCOMPARE(f.transport.sentCount(), 1);
        f.session.routeChanged(QStringLiteral("/account/subscription"), QStringLiteral("checkout=success"));
        QCOMPARE(f.transport.pathOf(1), QStringLiteral("/auth/refresh"));
        f.transport.answerJson(QJsonObject{{"token", "with-plan"}, {"token_expires_in_s", 7200}});
        QCOMPARE(f.transport.sentCount(), 3);
        QCOMPARE(f.transport.pathOf(2), QStringLiteral("/me"));
    }

    // The follower is created before start(), so it sees the first load. The account's hu replaces
    // the en chosen before, both for the live locale and under the talvo.locale key in the store.
    void accountLanguageWins()
    {
        SessionFixture f;
        i18n::chooseLocale(f.store, QStringLiteral("en"));
        LocaleFollower follower(f.session, f.store);
        f.session.start();
        f.transport.answerJson(me(QStringLiteral("hu")));
        QCOMPARE(i18n::locale(), QStringLiteral("hu"));
        QCOMPARE(f.store.text(QStringLiteral("talvo.locale")).value(), QStringLiteral("hu"));
    }
};

// Runs every slot of SessionTest and returns QTest::qExec's result, which is non-zero when a test
// failed.
int runSessionTests(int argc, char** argv)
{
    SessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session.moc"
