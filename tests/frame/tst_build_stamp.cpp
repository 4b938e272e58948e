// Build information: parsing, the stamp's label and tooltip, and the poller's timing.

#include "tests/net/PipelineFixture.h"
#include "ui/frame/AboutDialog.h"
#include "ui/frame/BuildInfo.h"
#include "ui/frame/BuildPoller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace talvo;
using namespace talvo::frame;

namespace {

// Exercises the build stamp: turning build JSON into BuildInfo, the version text, the stamp label,
// the tooltip lines, the warning flag, and the BuildPoller's timing for asks to /meta/build. The
// poller tests follow one pattern. A PipelineFixture supplies a scripted transport, fake timers
// and an event source. The test changes visibility or focus or emits events, answers the pending
// request, and advances the fake clock. It then counts the sent requests with metaAsks. kOurs and
// kTheirs are two different 40-character hex commits, so comparing them shows whether a server
// build differs from the app.
const QString kOurs = QStringLiteral("1111111aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString kTheirs = QStringLiteral("2222222bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

// Builds a clean build record for the given commit, with built_at in milliseconds and a release
// name that has a suffix, so buildInfoFromJson fills every optional field (see the "good" row).
QJsonObject build(const QString& commit)
{
    return QJsonObject{{"commit", commit}, {"dirty", false}, {"built_at", 1765584000000.0}, {"release", "release_2"}};
}

// Wraps the market builds in a server answer whose API build is always kTheirs, so the API line
// differs from an app that carries kOurs.
QJsonObject answer(const QJsonArray& markets)
{
    return QJsonObject{{"api", build(kTheirs)}, {"markets", markets}};
}

// Counts only the requests sent to /meta/build, so other traffic on the same transport does not
// change the poller counts.
int metaAsks(const testing::ScriptedTransport& transport)
{
    int count = 0;
    for (int i = 0; i < transport.sentCount(); ++i)
        count += transport.pathOf(i) == QStringLiteral("/meta/build") ? 1 : 0;
    return count;
}

} // namespace

// Each private slot is one test case run by QTest::qExec. A slot ending in _data supplies rows to
// the slot of the same name without the suffix.
class BuildStampTest final : public QObject {
    Q_OBJECT

private slots:
    void parsing_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<qint64>("builtAtMs");
        QTest::addColumn<QString>("release");
        // An empty string or -1 stands for an absent field. The rows show that a commit is
        // lowercased and that 40 or 64 hex digits are kept. A commit of 39 digits or with non-hex
        // letters is dropped. A zero time counts as absent, and so does a release with nothing
        // after the underscore.
        QTest::newRow("upper case commit")
            << QJsonObject{{"commit", kOurs.toUpper()}} << kOurs << qint64(-1) << QString();
        QTest::newRow("64 digits") << QJsonObject{{"commit", QString(64, u'c')}} << QString(64, u'c') << qint64(-1)
                                   << QString();
        QTest::newRow("39 digits") << QJsonObject{{"commit", QString(39, u'c')}} << QString() << qint64(-1)
                                   << QString();
        QTest::newRow("not hex") << QJsonObject{{"commit", QString(40, u'g')}} << QString() << qint64(-1) << QString();
        QTest::newRow("zero time, bare release")
            << QJsonObject{{"built_at", 0}, {"release", "release_"}} << QString() << qint64(-1) << QString();
        QTest::newRow("good") << build(kOurs) << kOurs << qint64(1765584000000) << QStringLiteral("release_2");
    }

    void parsing()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, commit);
        QFETCH(qint64, builtAtMs);
        QFETCH(QString, release);
        const BuildInfo info = buildInfoFromJson(json);
        // value_or turns an absent optional into the same empty string or -1 that the rows use, so
        // an absent field matches an empty expected value.
        QCOMPARE(info.commit.value_or(QString()), commit);
        QCOMPARE(info.builtAtMs.value_or(-1), builtAtMs);
        QCOMPARE(info.release.value_or(QString()), release);
    }

    void serverAnswerNeedsMarkets()
    {
        // A server answer is accepted only when it is an object that has a markets array. An empty
        // markets array is still accepted.
        QVERIFY(!serverBuildInfoFromJson(QJsonObject{{"api", build(kOurs)}}));
        QVERIFY(!serverBuildInfoFromJson(QJsonArray{}));
        QVERIFY(serverBuildInfoFromJson(answer({})));
    }

    void versionTexts()
    {
        // With no commit only the version shows. A commit adds its first seven characters in
        // parentheses, and dirty adds an asterisk after them.
        BuildInfo own;
        QCOMPARE(versionText(QStringLiteral("1.0.0"), own), QStringLiteral("1.0.0"));
        own.commit = kOurs;
        QCOMPARE(versionText(QStringLiteral("1.0.0"), own), QStringLiteral("1.0.0 (1111111)"));
        own.dirty = true;
        QCOMPARE(versionText(QStringLiteral("1.0.0"), own), QStringLiteral("1.0.0 (1111111*)"));
    }

    void stampTexts()
    {
        BuildInfo own;
        own.commit = kOurs;
        own.dirty = true;
        // The label starts with app for desktop and with web for the web build. It falls back to
        // unknown when no commit is known.
        QCOMPARE(stampLabel(net::BuildKind::Desktop, own), QStringLiteral("app 1111111*"));
        QCOMPARE(stampLabel(net::BuildKind::Web, BuildInfo{}), QStringLiteral("web unknown"));

        const QTimeZone utc = QTimeZone::utc();
        QCOMPARE(stampTooltipLines(net::BuildKind::Desktop, own, std::nullopt, true, utc).last(),
                 QStringLiteral("API: could not ask it"));
        // Three markets with two distinct builds give two market lines, so there are four lines:
        // own build, API, then one per distinct market build. The kOurs market matches the app and
        // the kTheirs market does not.
        const auto server = serverBuildInfoFromJson(answer({build(kOurs), build(kOurs), build(kTheirs)}));
        const QStringList lines = stampTooltipLines(net::BuildKind::Desktop, own, server, false, utc);
        QCOMPARE(lines.size(), 4); // own, API, two distinct markets
        QVERIFY(lines.at(0).contains(QStringLiteral("uncommitted changes")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral("differs from the app")));
        QVERIFY(lines.at(1).contains(QStringLiteral("built 2025-12-13 00:00 UTC")));
        QVERIFY(!lines.at(2).contains(QStringLiteral("differs")));
        QVERIFY(lines.at(3).contains(QStringLiteral("differs")));
        QCOMPARE(
            stampTooltipLines(net::BuildKind::Desktop, own, serverBuildInfoFromJson(answer({})), false, utc).last(),
            QStringLiteral("market: none known"));
        // The same mismatching server makes the web stamp warn but not the desktop one.
        QVERIFY(!stampWarns(net::BuildKind::Desktop, own, server));
        QVERIFY(stampWarns(net::BuildKind::Web, own, server));
    }

    void pollerAsksOnShowAndEveryHalfHourWhileVisible()
    {
        testing::PipelineFixture f;
        BuildPoller poller(f.client, f.timers);
        // Nothing is sent while the stamp is hidden. Showing it asks at once, and each kRegularMs
        // while visible asks again.
        f.timers.advance(60'000);
        QCOMPARE(metaAsks(f.transport), 0); // nothing until the stamp is shown
        poller.setStampShown(true);
        QCOMPARE(metaAsks(f.transport), 1);
        // Answering each ask before the clock moves keeps only one request pending.
        f.transport.answerJson(answer({build(kOurs)}));
        f.timers.advance(BuildPoller::kRegularMs);
        QCOMPARE(metaAsks(f.transport), 2);
        f.transport.answerJson(answer({build(kOurs)}));
        poller.setWindowVisible(false);
        f.timers.advance(BuildPoller::kRegularMs);
        QCOMPARE(metaAsks(f.transport), 2); // hidden: no regular ask
        poller.setWindowVisible(true);      // back: the last ask is old enough
        f.timers.advance(0);
        QCOMPARE(metaAsks(f.transport), 3);
    }

    // At one second short of kFocusAgeMs, focus sends nothing. One second later the last ask has
    // reached kFocusAgeMs, and focus asks. advance(0) lets work the poller queued run without
    // moving the clock.
    void focusAsksOnlyWhenTheLastAskIsOld()
    {
        testing::PipelineFixture f;
        BuildPoller poller(f.client, f.timers);
        poller.setStampShown(true);
        f.transport.answerJson(answer({build(kOurs)}));
        f.timers.advance(BuildPoller::kFocusAgeMs - 1000);
        poller.windowFocused();
        f.timers.advance(0);
        QCOMPARE(metaAsks(f.transport), 1);
        f.timers.advance(1000);
        poller.windowFocused();
        f.timers.advance(0);
        QCOMPARE(metaAsks(f.transport), 2);
    }

    // A 200 answer with the wrong shape counts as a failure, the same as a 500. There is one retry
    // after kFirstRetryMs and a second after kSecondRetryMs. Once the second retry fails, five
    // further kSecondRetryMs periods bring no more asks.
    void failedAskRetriesTwice()
    {
        testing::PipelineFixture f;
        BuildPoller poller(f.client, f.timers);
        poller.setStampShown(true);
        f.transport.answer(200, "[]"); // wrong shape
        QVERIFY(poller.lastAskFailed());
        f.timers.advance(BuildPoller::kFirstRetryMs);
        QCOMPARE(metaAsks(f.transport), 2);
        f.transport.answer(500);
        f.timers.advance(BuildPoller::kSecondRetryMs);
        QCOMPARE(metaAsks(f.transport), 3);
        f.transport.answer(500);
        f.timers.advance(BuildPoller::kSecondRetryMs * 5);
        QCOMPARE(metaAsks(f.transport), 3); // at most two retries
    }

    // A transport failure is not retried on a timer: two minutes pass with a single ask, and only
    // the reconnected event brings the next.
    void transientFailureWaitsForReconnection()
    {
        testing::PipelineFixture f;
        BuildPoller poller(f.client, f.timers);
        poller.setStampShown(true);
        f.transport.fail();
        f.timers.advance(120'000);
        QCOMPARE(metaAsks(f.transport), 1);
        emit f.events.reconnected();
        f.timers.advance(0);
        QCOMPARE(metaAsks(f.transport), 2);
    }

    // marketAnswered(false) leads to an ask only when the last answer listed no markets. Even then
    // the ask waits until 30 s after the previous ask: the event comes at 10 s and the ask at 30
    // s. Once markets are known the same event does nothing, while marketAnswered(true) asks at
    // once.
    void marketComebackTriggersAnAskAfterTheGap()
    {
        testing::PipelineFixture f;
        BuildPoller poller(f.client, f.timers);
        poller.setStampShown(true);
        f.transport.answerJson(answer({})); // no market known: armed for the next market answer
        f.timers.advance(10'000);
        emit f.events.marketAnswered(false);
        f.timers.advance(0);
        QCOMPARE(metaAsks(f.transport), 1); // waits for the 30 s gap
        f.timers.advance(20'000);
        QCOMPARE(metaAsks(f.transport), 2);
        f.transport.answerJson(answer({build(kOurs)}));
        f.timers.advance(60'000);
        emit f.events.marketAnswered(false); // markets known: not armed
        f.timers.advance(30'000);
        QCOMPARE(metaAsks(f.transport), 2);
        emit f.events.marketAnswered(true); // a comeback always asks
        f.timers.advance(0);
        QCOMPARE(metaAsks(f.transport), 3);
    }

    // The regular tick comes while the first ask is still unanswered. The second ask aborts the
    // first, so one request stays pending, and its answer sets server() with one market.
    void onlyTheNewestAnswerCounts()
    {
        testing::PipelineFixture f;
        BuildPoller poller(f.client, f.timers);
        poller.setStampShown(true);
        f.timers.advance(BuildPoller::kRegularMs); // a second ask aborts the first
        QCOMPARE(f.transport.pendingCount(), 1);
        f.transport.answerJson(answer({build(kTheirs)}));
        QCOMPARE(poller.server()->markets.size(), 1);
    }
};

// Returns qExec's result for this suite, which main adds to its failure total.
int runBuildStampTests(int argc, char** argv)
{
    BuildStampTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_build_stamp.moc"
