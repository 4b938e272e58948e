// Token renewal timing with manual time: the renewal window, the jitter, hidden windows,
// waking from sleep, retries and the end of a session.

#include "PipelineFixture.h"
#include "ui/net/TokenRenewal.h"

#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::net;
using testing::PipelineFixture;

namespace {

constexpr qint64 kHourMs = 3'600'000;

struct RenewalFixture : PipelineFixture {
    TokenRenewal renewal{client, timers, [] { return 0.5; }}; // jitter 150 s
    RenewalFixture()
    {
        client.setTokenRenewal(&renewal);
        client.credentials().setSessionToken(QStringLiteral("token"));
        renewal.install();
    }
    int refreshes() const
    {
        int count = 0;
        for (int i = 0; i < transport.sentCount(); ++i)
            count += transport.pathOf(i) == QStringLiteral("/auth/refresh") ? 1 : 0;
        return count;
    }
};

} // namespace

class TokenRenewalTest final : public QObject {
    Q_OBJECT

private slots:
    void renewsAnHourAfterIssuePlusJitter()
    {
        RenewalFixture f;
        f.renewal.learn(3 * 3600.0, 0.0); // expires in 3 h, issued now: opens in 1 h
        QCOMPARE(*f.renewal.dueAtMs() - f.timers.nowMs(), kHourMs + 150'000);
        f.timers.advance(kHourMs + 120'000);
        QCOMPARE(f.refreshes(), 0);
        f.timers.advance(30'000);
        QCOMPARE(f.refreshes(), 1);
        f.transport.answerJson(QJsonObject{{"token", "t2"}, {"token_expires_in_s", 7200}, {"token_age_s", 0}});
        QCOMPARE(*f.renewal.expiresAtMs(), f.timers.nowMs() + 7'200'000);
    }

    void hiddenWindowWaitsUntilAnHourBeforeExpiry()
    {
        RenewalFixture f;
        f.renewal.learn(3 * 3600.0, 0.0);
        f.renewal.setInView(false);
        QCOMPARE(*f.renewal.dueAtMs() - f.timers.nowMs(), 2 * kHourMs + 150'000);
        f.timers.advance(kHourMs + 300'000);
        QCOMPARE(f.refreshes(), 0);
        f.renewal.setInView(true); // becoming visible nudges: the window is open
        QCOMPARE(f.refreshes(), 1);
    }

    void wakingFromSleepNudges()
    {
        RenewalFixture f;
        f.renewal.learn(3 * 3600.0, 1800.0); // issued 30 min ago: opens in 30 min
        f.timers.advance(60'000);
        f.timers.jump(30 * 60'000); // asleep: no ticks ran
        // Due (open + 150 s jitter) has not passed, but the gap since the last tick means a
        // wake-up, and the window is open.
        f.timers.advance(30'000);
        QCOMPARE(f.refreshes(), 1);
    }

    void limitedRefreshRetriesAfterAMinute()
    {
        RenewalFixture f;
        f.renewal.learn(2 * 3600.0, 0.0);
        f.timers.advance(kHourMs + 150'000);
        QCOMPARE(f.refreshes(), 1);
        f.transport.answer(503);
        QCOMPARE(*f.renewal.dueAtMs(), f.timers.nowMs() + 60'000);
        f.timers.advance(60'000);
        QCOMPARE(f.refreshes(), 2);
    }

    void closedGateDefersTheRenewal()
    {
        RenewalFixture f;
        f.renewal.learn(2 * 3600.0, 0.0);
        f.timers.advance(kHourMs + 120'000);
        f.gate.close(100);
        f.timers.advance(30'000); // due now, but paused
        QCOMPARE(f.refreshes(), 0);
        QCOMPARE(*f.renewal.dueAtMs(), f.timers.nowMs() + 70'000); // the end of the pause
        f.timers.advance(120'000);
        QCOMPARE(f.refreshes(), 1);
    }

    void endedAfterExpiryEndsTheSession_data()
    {
        QTest::addColumn<bool>("lapsed");
        QTest::newRow("before expiry: quiet") << false;
        QTest::newRow("after expiry: unauthenticated") << true;
    }

    void endedAfterExpiryEndsTheSession()
    {
        QFETCH(bool, lapsed);
        RenewalFixture f;
        QSignalSpy unauthenticated(&f.events, &core::AppEvents::unauthenticated);
        f.renewal.learn(2 * 3600.0, 0.0);
        if (lapsed)
            f.timers.jump(3 * kHourMs);
        f.timers.advance(kHourMs + 180'000);
        QCOMPARE(f.refreshes(), 1);
        f.transport.answer(401, R"({"error":{"code":"session_expired","message":"signed out"}})");
        QCOMPARE(unauthenticated.size(), lapsed ? 1 : 0);
        if (lapsed)
            QCOMPARE(unauthenticated.first().first().toBool(), true);
        QVERIFY(!f.renewal.dueAtMs());
    }

    void unknownLifetimeStopsRenewal()
    {
        RenewalFixture f;
        f.renewal.learn(7200.0, 0.0);
        f.renewal.learn(std::nullopt, std::nullopt);
        QVERIFY(!f.renewal.dueAtMs());
        f.timers.advance(10 * kHourMs);
        QCOMPARE(f.refreshes(), 0);
    }
};

int runTokenRenewalTests(int argc, char** argv)
{
    TokenRenewalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_token_renewal.moc"
