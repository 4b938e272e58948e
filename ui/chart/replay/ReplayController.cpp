/*
 * Keeps the replayed minute, playback and the step hold, and sequences the ReplayMath arithmetic
 * (seekTarget, stepTarget, playStartMinute, the hold repeat functions) over them. The context is
 * fetched afresh from the page callback on each call, so limits follow the current time frame,
 * history and clock. Changes go through setMinute and setPlaying, which emit only on a real
 * change, and operations end in schedule(), which cancels both timers and re-arms at most one play
 * timer and one hold timer from the current state. A fired timer calls step, which calls schedule
 * again, so playback and a hold continue as a chain of one-shot timers.
 */
#include "ui/chart/replay/ReplayController.h"

namespace talvo::replay {

ReplayController::ReplayController(core::Timers& timers, std::function<ReplayContext()> context, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_context(std::move(context))
{
}

// Both timers capture this, so they are cancelled before the controller goes away.
ReplayController::~ReplayController()
{
    m_timers.cancel(m_playTimer);
    m_timers.cancel(m_holdTimer);
}

// Computed from the current time on every call, so the live end of the range keeps moving.
ReplayLimits ReplayController::limits() const
{
    const ReplayContext context = m_context();
    return replayLimits(m_timers.nowMs(), context.tf, context.historyFromMs, context.historyDays);
}

// seeking is emitted before the minute changes, so listeners act on the old minute. A target of
// none means the seek landed on live, which stops playback.
void ReplayController::seek(qint64 atMs, bool forced)
{
    if (!allowed())
        return;
    emit seeking();
    setMinute(seekTarget(atMs, forced, m_timers.nowMs(), limits()));
    if (!m_minute)
        setPlaying(false);
    schedule();
}

// stepTarget returns none when the step reaches or passes live.
void ReplayController::step(int direction, int candles)
{
    const ReplayContext context = m_context();
    if (!context.allowed)
        return;
    setMinute(stepTarget(m_minute, context.newestBarStart, direction, candles, context.tf, m_timers.nowMs(), limits()));
    if (!m_minute)
        setPlaying(false); // playback ends by itself on reaching live
    schedule();
}

// Starting from live first picks a start minute. m_lastTickMs is reset so the first tick comes one
// full interval after the start.
void ReplayController::togglePlay()
{
    if (!allowed())
        return;
    if (m_playing) {
        setPlaying(false);
        schedule();
        return;
    }
    if (!m_minute)
        setMinute(playStartMinute(m_context().tf, limits()));
    m_lastTickMs = m_timers.nowMs();
    setPlaying(true);
    schedule();
}

// The hold is dropped too, so a held step cannot pull the chart back into replay.
void ReplayController::backToLive()
{
    m_hold.reset();
    setPlaying(false);
    setMinute(std::nullopt);
    schedule();
}

// The hold record exists before the first step, so the schedule call inside step already arms the
// repeat timer, measured from this moment.
void ReplayController::startHold(int direction, int candles, std::optional<int> key)
{
    if (!allowed())
        return;
    m_hold = Hold{direction, candles, key, 0, m_timers.nowMs()};
    step(direction, candles);
}

void ReplayController::endHold()
{
    if (!m_hold)
        return;
    m_hold.reset();
    schedule();
}

// Pointer holds carry no key, so a key release never ends them.
void ReplayController::keyReleased(int key)
{
    if (m_hold && m_hold->key == key)
        endHold();
}

void ReplayController::refused()
{
    m_hold.reset();
    setPlaying(false);
    schedule();
}

// The same speed changes nothing. A new speed re-arms the play timer, still counting from the last
// tick.
void ReplayController::setSpeed(int speed)
{
    const PlaySpeed next = playSpeed(speed);
    if (next == m_speed)
        return;
    m_speed = next;
    schedule();
}

void ReplayController::setWaiting(bool waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    schedule();
}

// Equal minutes return early, so minuteChanged is never sent twice for one value. On reaching
// live, playingChanged(false) goes out before minuteChanged.
void ReplayController::setMinute(std::optional<qint64> minute)
{
    if (minute == m_minute)
        return;
    m_minute = minute;
    if (!m_minute)
        setPlaying(false);
    emit minuteChanged(m_minute);
    schedule();
}

void ReplayController::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged(m_playing);
}

// One timer each for playback and the hold, armed only while they may run; each goes from its
// own last event, so a wait that ends after the due time lets the next one come at once.
void ReplayController::schedule()
{
    m_timers.cancel(m_playTimer);
    m_playTimer = 0;
    m_timers.cancel(m_holdTimer);
    m_holdTimer = 0;
    if (m_waiting)
        return;
    const qint64 now = m_timers.nowMs();
    if (m_playing && m_minute)
        m_playTimer = m_timers.once(m_lastTickMs + m_speed.everyMs - now, [this] { playTick(); });
    // A forward hold while live arms nothing, because there is nothing past live. A backward hold
    // still repeats.
    if (m_hold && !(m_hold->direction > 0 && !m_minute)) {
        // For example, right after startHold, repeats is 0, so the first repeat is due
        // holdRepeatDelayMs(1) after the hold began.
        const qint64 due = m_hold->lastRepeatMs + holdRepeatDelayMs(m_hold->repeats + 1);
        m_holdTimer = m_timers.once(due - now, [this] { holdRepeat(); });
    }
}

void ReplayController::playTick()
{
    // The id is cleared because this timer has fired; the step's schedule call arms the next one.
    m_playTimer = 0;
    m_lastTickMs = m_timers.nowMs();
    step(1, m_speed.candles);
}

void ReplayController::holdRepeat()
{
    m_holdTimer = 0;
    if (!m_hold)
        return;
    m_hold->repeats += 1;
    m_hold->lastRepeatMs = m_timers.nowMs();
    // The number of candles per repeat comes from the base count and the repeat count, so a long
    // hold can move in bigger jumps.
    step(m_hold->direction, holdRepeatCandles(m_hold->candles, m_hold->repeats));
}

} // namespace talvo::replay
