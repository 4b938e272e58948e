// The replay state with hand-driven time: held steps, playback and its waits, refusals, seeks.

#include "ReplayTests.h"
#include "ui/chart/replay/ReplayController.h"
#include "ui/core/ManualTimers.h"

#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::replay;

namespace {

constexpr qint64 kStartMs = 1'760'000'040'000; // a minute start
// One 15-minute candle, 900,000 ms; with M15, each one-candle step moves the minute by this much.
constexpr qint64 kM15 = 15 * 60'000;

// Time starts at kStartMs and moves only through advance(). The controller reads the context
// through the lambda, so later calls see a change made after construction, as in
// nothingWithoutTheFeature.
struct Fixture {
    core::ManualTimers timers{kStartMs};
    ReplayContext context{true, market::TimeFrame::M15, kStartMs - 400 * market::kDayMs, 30, std::nullopt};
    ReplayController controller{timers, [this] { return context; }};

    // Gives -1 when the controller has no minute, which is how the live state appears in these
    // checks.
    qint64 minute() const { return controller.minute().value_or(-1); }
};

} // namespace

class ReplayControllerTest final : public QObject {
    Q_OBJECT
private slots:
    // Left held: a step at once, the first repeat after 400 ms, then every 250 ms; from the ninth
    // repeat two candles a step; released, nothing more.
    void holdRepeatsAndDoubles()
    {
        Fixture f;
        f.controller.startHold(-1, 1, Qt::Key_Left);
        QCOMPARE(f.minute(), kStartMs - kM15);
        // 399 ms after the press nothing has repeated; the 400th millisecond brings the first
        // repeat.
        f.timers.advance(399);
        QCOMPARE(f.minute(), kStartMs - kM15);
        f.timers.advance(1);
        QCOMPARE(f.minute(), kStartMs - 2 * kM15);
        f.timers.advance(7 * 250); // repeats 2-8
        QCOMPARE(f.minute(), kStartMs - 9 * kM15);
        f.timers.advance(250); // repeat 9: two candles
        QCOMPARE(f.minute(), kStartMs - 11 * kM15);
        f.controller.keyReleased(Qt::Key_Right); // another key: still held
        f.timers.advance(250);
        QCOMPARE(f.minute(), kStartMs - 13 * kM15);
        // Releasing the held key stops the repeats: 5,000 more ms leave the minute 13 candles
        // back.
        f.controller.keyReleased(Qt::Key_Left);
        f.timers.advance(5000);
        QCOMPARE(f.minute(), kStartMs - 13 * kM15);
    }

    void forwardHoldWhileLiveDoesNotRepeat()
    {
        Fixture f;
        // Stepping forward from live stays live, and the hold's repeats never turn that into a
        // replay.
        f.controller.startHold(1, 1, Qt::Key_Right);
        f.timers.advance(5000);
        QVERIFY(!f.controller.replaying());
    }

    void holdWaitsForTheData()
    {
        Fixture f;
        f.controller.startHold(-1, 1);
        // While the controller waits for data, the first step has happened but no repeat comes,
        // even after 1,000 ms.
        f.controller.setWaiting(true);
        f.timers.advance(1000);
        QCOMPARE(f.minute(), kStartMs - kM15);
        f.controller.setWaiting(false); // overdue: the repeat comes at once
        f.timers.advance(0);
        // Only one repeat follows the wait, not one for each missed 250 ms interval.
        QCOMPARE(f.minute(), kStartMs - 2 * kM15);
    }

    // 5x: 3 candles every 600 ms, paused while a load runs, resumed after it; a refusal stops it.
    void playbackTicksPausesAndStops()
    {
        Fixture f;
        // At 5x each tick moves 3 candles every 600 ms, as speeds() in the math tests sets out.
        f.controller.setSpeed(5);
        QSignalSpy playing(&f.controller, &ReplayController::playingChanged);
        f.controller.togglePlay();
        QVERIFY(f.controller.playing());
        // Playback starts 40 candles before the live minute, the start that playStartMinute gives.
        const qint64 start = kStartMs - 40 * kM15;
        QCOMPARE(f.minute(), start);
        f.timers.advance(600);
        QCOMPARE(f.minute(), start + 3 * kM15);
        f.controller.setWaiting(true);
        f.timers.advance(2000);
        QCOMPARE(f.minute(), start + 3 * kM15);
        f.controller.setWaiting(false);
        f.timers.advance(0);
        QCOMPARE(f.minute(), start + 6 * kM15);
        // A refusal stops playback. The spy counts two playingChanged signals: one for starting
        // and one for this stop.
        f.controller.refused();
        QVERIFY(!f.controller.playing());
        f.timers.advance(5000);
        QCOMPARE(f.minute(), start + 6 * kM15);
        QCOMPARE(playing.count(), 2);
    }

    void playbackEndsAtLive()
    {
        Fixture f;
        // At 10x each tick moves 5 candles every 500 ms. From 6 candles back the first tick lands
        // 1 candle back; the next would pass the live minute, so both replay and playback end.
        f.controller.setSpeed(10);
        f.controller.setMinute(kStartMs - 6 * kM15);
        f.controller.togglePlay();
        f.timers.advance(500);
        QCOMPARE(f.minute(), kStartMs - kM15);
        f.timers.advance(500);
        QVERIFY(!f.controller.replaying());
        QVERIFY(!f.controller.playing());
    }

    void seekTellsStepDoesNot()
    {
        Fixture f;
        QSignalSpy seeking(&f.controller, &ReplayController::seeking);
        // A plain step does not emit seeking; only seek() does.
        f.controller.step(-1, 1);
        QCOMPARE(seeking.count(), 0);
        f.controller.seek(kStartMs - market::kDayMs, false);
        QCOMPARE(seeking.count(), 1);
        QCOMPARE(f.minute(), kStartMs - market::kDayMs);
        // A target only 30 s before now, unforced, ends the replay instead of stopping on a
        // minute.
        f.controller.seek(kStartMs - 30'000, false);
        QVERIFY(!f.controller.replaying());
    }

    void nothingWithoutTheFeature()
    {
        Fixture f;
        // With the feature not allowed, every entry point used here leaves the controller live and
        // stopped.
        f.context.allowed = false;
        f.controller.step(-1, 1);
        f.controller.togglePlay();
        f.controller.seek(kStartMs - market::kDayMs, false);
        f.controller.startHold(-1, 1);
        f.timers.advance(2000);
        QVERIFY(!f.controller.replaying());
        QVERIFY(!f.controller.playing());
    }
};

int runReplayControllerTests(int argc, char** argv)
{
    ReplayControllerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replay_controller.moc"
