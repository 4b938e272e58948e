// The replay arithmetic: limits, timeline marks, seek and step targets, speeds, held steps.

#include "ReplayTests.h"
#include "ui/chart/replay/ReplayMath.h"

#include <QTest>

using namespace talvo;
using namespace talvo::replay;
using market::kDayMs;
using market::TimeFrame;

namespace {

// One hour in milliseconds, 3,600,000.
constexpr qint64 kHourMs = 3'600'000;
// A Thursday, 12:34:56.789 UTC.
constexpr qint64 kNow = 1'760'000'000'000 + 56'789 - (1'760'000'000'000 % 60'000);
// The start of kNow's minute: kNow is 56,789 ms into its minute, so subtracting that gives the
// minute boundary.
constexpr qint64 kLive = kNow - 56'789;

// Coverage with history from 400 days before kLive, the database boundary b and the given loaded
// spans; with no b, replayMarks gives nothing.
market::Coverage coverageWith(std::optional<qint64> bMs, std::vector<market::LoadedSpan> loaded = {})
{
    market::Coverage c;
    c.historyFrom = kLive - 400 * kDayMs;
    c.bMs = bMs;
    c.loaded = std::move(loaded);
    return c;
}

} // namespace

class ReplayMathTest final : public QObject {
    Q_OBJECT
private slots:
    // In every row, earliest is the later of kLive minus the day limit and historyFrom, plus 60
    // periods. For M15 that is 60 × 900,000 ms = 15 hours, and for H1 it is 60 hours. With no day
    // limit, historyFrom alone counts.
    void limits_data()
    {
        QTest::addColumn<int>("tf");
        QTest::addColumn<qint64>("historyFrom");
        QTest::addColumn<int>("historyDays"); // -1: none
        QTest::addColumn<qint64>("earliest");

        const qint64 m15 = 15 * 60'000;
        QTest::newRow("30 days, older history")
            << int(TimeFrame::M15) << kLive - 400 * kDayMs << 30 << kLive - 30 * kDayMs + 60 * m15;
        QTest::newRow("30 days, history starts later")
            << int(TimeFrame::M15) << kLive - 10 * kDayMs << 30 << kLive - 10 * kDayMs + 60 * m15;
        QTest::newRow("no day limit") << int(TimeFrame::H1) << kLive - 400 * kDayMs << -1
                                      << kLive - 400 * kDayMs + 60 * kHourMs;
    }
    void limits()
    {
        QFETCH(int, tf);
        QFETCH(qint64, historyFrom);
        QFETCH(int, historyDays);
        QFETCH(qint64, earliest);
        const auto frame = TimeFrame(tf);
        const ReplayLimits l =
            replayLimits(kNow, frame, historyFrom, historyDays < 0 ? std::nullopt : std::optional<int>(historyDays));
        QCOMPARE(l.liveMinute, kLive);
        QCOMPARE(l.earliest, earliest);
        const qint64 period = market::periodMs(frame);
        // lastPosition is the last period step from earliest that is not after liveMinute. It lies
        // in (liveMinute − period, liveMinute] and is a whole number of periods from earliest.
        QVERIFY(l.lastPosition <= l.liveMinute);
        QVERIFY(l.lastPosition + period > l.liveMinute);
        QCOMPARE((l.lastPosition - l.earliest) % period, 0);
    }

    // There are no marks when there is no b, when b is at or before earliest, or when the timeline
    // is empty because earliest equals liveMinute.
    void marksNoneWithoutABoundaryOrTimeline()
    {
        const ReplayLimits l = replayLimits(kNow, TimeFrame::M15, kLive - 400 * kDayMs, 30);
        QVERIFY(!replayMarks(coverageWith(std::nullopt), l, kNow).has_value());
        QVERIFY(!replayMarks(coverageWith(l.earliest), l, kNow).has_value());
        QVERIFY(!replayMarks(coverageWith(l.earliest - kDayMs), l, kNow).has_value());
        ReplayLimits empty = l;
        empty.earliest = empty.liveMinute;
        QVERIFY(!replayMarks(coverageWith(kLive - kDayMs), empty, kNow).has_value());
    }

    // Database from b; a loaded span that reaches b moves the edge back over it; one that does not,
    // and an expired one, leave it.
    void marksOfDatabaseLoadedAndArchive()
    {
        // b is ten days before the day of kLive, so the database mark runs from b to kLive and
        // reaches the right end, 1.0.
        const ReplayLimits l = replayLimits(kNow, TimeFrame::M15, kLive - 400 * kDayMs, 30);
        const qint64 b = market::dayStartMs(kLive) - 10 * kDayMs;
        // reaching ends exactly at b, apart leaves a gap of a few days before it, and expired
        // lapsed 1 ms before kNow.
        const market::LoadedSpan reaching{b - 3 * kDayMs, b, kNow + kHourMs};
        const market::LoadedSpan apart{b - 8 * kDayMs, b - 6 * kDayMs, kNow + kHourMs};
        const market::LoadedSpan expired{b - 15 * kDayMs, b - 12 * kDayMs, kNow - 1};
        const std::optional<ReplayMarks> marks = replayMarks(coverageWith(b, {expired, apart, reaching}), l, kNow);
        QVERIFY(marks.has_value());
        QCOMPARE(marks->db.from, b);
        QCOMPARE(marks->db.to, kLive);
        QCOMPARE(marks->db.right, 1.0);
        // The expired span is dropped; the other two remain, apart first and then reaching.
        QCOMPARE(marks->loaded.size(), size_t(2));
        QCOMPARE(marks->loaded.front().from, apart.from);
        QCOMPARE(marks->loaded.back().expiresAt, reaching.expiresAt);
        // Because reaching touches b, the edge moves back to its start. apart does not touch it
        // and leaves the edge where reaching put it.
        QCOMPARE(marks->edge, reaching.from);
        QCOMPARE(marks->edgeFraction, l.fraction(reaching.from));
        // The archive is what lies between: earliest → apart, apart → reaching.
        QCOMPARE(marks->archive.size(), size_t(2));
        QCOMPARE(marks->archive.front().from, l.earliest);
        QCOMPARE(marks->archive.front().to, apart.from);
        QCOMPARE(marks->archive.back().from, apart.to);
        QCOMPARE(marks->archive.back().to, reaching.from);
    }

    // A span reaching b from 60 days before it would put the edge before earliest, which the
    // 30-day limit places much later. The edge stops at earliest with fraction 0, and no archive
    // gap is left.
    void edgeNeverBeforeEarliest()
    {
        const ReplayLimits l = replayLimits(kNow, TimeFrame::M15, kLive - 400 * kDayMs, 30);
        const qint64 b = market::dayStartMs(kLive) - 10 * kDayMs;
        const std::optional<ReplayMarks> marks =
            replayMarks(coverageWith(b, {{b - 60 * kDayMs, b, kNow + kHourMs}}), l, kNow);
        QVERIFY(marks.has_value());
        QCOMPARE(marks->edge, l.earliest);
        QCOMPARE(marks->edgeFraction, 0.0);
        QVERIFY(marks->archive.empty());
    }

    // minute is -1 where the seek ends the replay and -2 where it is clamped to earliest.
    void seek_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<qint64>("minute"); // -1: live
        // 90 s before now, unforced, ends the replay; forced, as during a drag, it keeps that
        // minute's start.
        QTest::newRow("90 s ago ends the replay") << kNow - 90'000 << false << qint64(-1);
        QTest::newRow("90 s ago, dragging") << kNow - 90'000 << true << minuteStart(kNow - 90'000);
        QTest::newRow("an hour ago, to its minute")
            << kNow - kHourMs - 1234 << false << minuteStart(kNow - kHourMs - 1234);
        // 90 days back lies before earliest under the 30-day limit, so the seek is clamped there.
        QTest::newRow("before the earliest") << kNow - 90 * kDayMs << false << qint64(-2);
    }
    void seek()
    {
        QFETCH(qint64, at);
        QFETCH(bool, forced);
        QFETCH(qint64, minute);
        const ReplayLimits l = replayLimits(kNow, TimeFrame::M15, kLive - 400 * kDayMs, 30);
        const std::optional<qint64> target = seekTarget(at, forced, kNow, l);
        if (minute == -1)
            QVERIFY(!target.has_value());
        else
            QCOMPARE(target.value_or(0), minute == -2 ? l.earliest : minute);
    }

    void step_data()
    {
        const qint64 m15 = 15 * 60'000;
        QTest::addColumn<qint64>("from"); // -1: live
        QTest::addColumn<qint64>("newestBar");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("candles");
        QTest::addColumn<qint64>("minute"); // -1: live, -2: the earliest
        // The newest 15m bar began 12:30; its last minute is 12:44, later than the live 12:34.
        const qint64 bar = kLive - 4 * 60'000;
        QTest::newRow("back from live starts at the live minute") << qint64(-1) << bar << -1 << 1 << kLive - m15;
        // Here the newest bar is two periods older. Stepping back starts from its last minute, bar
        // − 2 × m15 + m15 − 60,000, and moves one candle back from there.
        QTest::newRow("back from live starts at the newest bar's last minute")
            << qint64(-1) << bar - 2 * m15 << -1 << 1 << bar - 2 * m15 + m15 - 60'000 - m15;
        QTest::newRow("forward a candle") << kLive - kDayMs << bar << 1 << 1 << kLive - kDayMs + m15;
        // From kLive − 15 min, one candle forward lands on kLive itself, which ends the replay.
        QTest::newRow("forward into the last two minutes ends it") << kLive - m15 << bar << 1 << 1 << qint64(-1);
        QTest::newRow("forward while live stays live") << qint64(-1) << bar << 1 << 10 << qint64(-1);
        // 10,000 candles back from 29 days back passes earliest, so the step stops at earliest's
        // minute start.
        QTest::newRow("back past the earliest is clamped") << kLive - 29 * kDayMs << bar << -1 << 10'000 << qint64(-2);
    }
    void step()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, newestBar);
        QFETCH(int, direction);
        QFETCH(int, candles);
        QFETCH(qint64, minute);
        const ReplayLimits l = replayLimits(kNow, TimeFrame::M15, kLive - 400 * kDayMs, 30);
        const std::optional<qint64> target = stepTarget(from < 0 ? std::nullopt : std::optional<qint64>(from),
                                                        newestBar, direction, candles, TimeFrame::M15, kNow, l);
        if (minute == -1)
            QVERIFY(!target.has_value());
        else
            QCOMPARE(target.value_or(0), minute == -2 ? minuteStart(l.earliest) : minute);
    }

    // Each speed is a number of candles per tick and a tick interval. The rates come to 1, 2, 5
    // and 10 candles a second: 1 per 1000 ms, 1 per 500 ms, 3 per 600 ms and 5 per 500 ms.
    void speeds_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("candles");
        QTest::addColumn<qint64>("everyMs");
        QTest::newRow("1x") << 1 << 1 << qint64(1000);
        QTest::newRow("2x") << 2 << 1 << qint64(500);
        QTest::newRow("5x") << 5 << 3 << qint64(600);
        QTest::newRow("10x") << 10 << 5 << qint64(500);
    }
    void speeds()
    {
        QFETCH(int, speed);
        QFETCH(int, candles);
        QFETCH(qint64, everyMs);
        QCOMPARE(playSpeed(speed), (PlaySpeed{candles, everyMs}));
    }

    // Held steps with a base of 10 candles double every 8 repeats: repeats 1–8 give 10, 9–16 give
    // 20, 17 gives 40, 25 gives 80, and 99 still gives 80.
    void heldSteps()
    {
        const std::pair<int, int> repeatsAndCandles[] = {{1, 10},  {8, 10},  {9, 20}, {16, 20},
                                                         {17, 40}, {25, 80}, {99, 80}};
        for (const auto& [repeat, candles] : repeatsAndCandles)
            QCOMPARE(holdRepeatCandles(10, repeat), candles);
        // The first repeat waits 400 ms and later ones wait 250 ms.
        QCOMPARE(holdRepeatDelayMs(1), qint64(400));
        QCOMPARE(holdRepeatDelayMs(2), qint64(250));
    }

    void playStartsForty()
    {
        const ReplayLimits l = replayLimits(kNow, TimeFrame::M5, kLive - 400 * kDayMs, 30);
        // Playback starts 40 candles before the live minute, which for M5 is 40 × 300,000 ms.
        QCOMPARE(playStartMinute(TimeFrame::M5, l), kLive - 40 * 5 * 60'000);
        // History starts 60 candles and 10 minutes back, so earliest (history plus 60 candles) is
        // only 10 minutes before kLive. That is later than the 40-candle start, so the start moves
        // to earliest.
        const ReplayLimits young = replayLimits(kNow, TimeFrame::M5, kLive - 60 * 5 * 60'000 - 10 * 60'000, 30);
        QCOMPARE(playStartMinute(TimeFrame::M5, young), young.earliest);
    }

    void playFuture()
    {
        // The default prediction length for M15. It is expected when no value is given, when the
        // value is infinite, and when the value is very large.
        const int fallback = market::defaultPredictionLength(TimeFrame::M15);
        QCOMPARE(playFutureLength(std::nullopt, TimeFrame::M15), fallback);
        QCOMPARE(playFutureLength(std::numeric_limits<double>::infinity(), TimeFrame::M15), fallback);
        // 3.2 is expected to give 6, capped by the default; -20 gives the minimum of 1.
        QCOMPARE(playFutureLength(3.2, TimeFrame::M15), std::min(6, fallback));
        QCOMPARE(playFutureLength(-20, TimeFrame::M15), 1);
        QCOMPARE(playFutureLength(10'000, TimeFrame::M15), fallback);
    }
};

int runReplayMathTests(int argc, char** argv)
{
    ReplayMathTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replay_math.moc"
