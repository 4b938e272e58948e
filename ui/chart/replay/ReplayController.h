#pragma once
// The replay state of the chart page: the replayed minute (none while live), playback and the
// step hold, with their timers. The page supplies what the arithmetic needs (ReplayContext) and
// tells when the data is settled enough for the next play tick or held step (setWaiting); the
// controller reports a new minute, a seek (the chart adopts its view afresh) and playback changes.

#include "ui/chart/replay/ReplayMath.h"
#include "ui/core/Timers.h"

#include <QObject>

#include <functional>
#include <optional>

namespace talvo::replay {

struct ReplayContext final {
    bool allowed = false; // the plan has replay
    market::TimeFrame tf = market::TimeFrame::M15;
    qint64 historyFromMs = 0;
    std::optional<int> historyDays;
    std::optional<qint64> newestBarStart; // of the shown store
};

class ReplayController final : public QObject {
    Q_OBJECT
public:
    ReplayController(core::Timers& timers, std::function<ReplayContext()> context, QObject* parent = nullptr);
    ~ReplayController() override;

    std::optional<qint64> minute() const { return m_minute; }
    bool replaying() const { return m_minute.has_value(); }
    bool playing() const { return m_playing; }
    bool holding() const { return m_hold.has_value(); }
    ReplayLimits limits() const;
    bool allowed() const { return m_context().allowed; }

    void seek(qint64 atMs, bool forced);
    void step(int direction, int candles);
    void togglePlay();
    void backToLive();
    // Sets the minute as it is (none: live), as a deep link or a pick does; playback goes on only
    // while a minute is set.
    void setMinute(std::optional<qint64> minute);
    // A held step button or key: one step now, then repeats while held. `key` is the holding key, if any.
    void startHold(int direction, int candles, std::optional<int> key = std::nullopt);
    void endHold();
    // The key that started the hold was released (other keys are ignored).
    void keyReleased(int key);
    // Replay that cannot be loaded: playback and the hold stop.
    void refused();
    // Candles per second of playback.
    void setSpeed(int speed);
    // While the data is loading, an archive load runs or the rate-limit pause is on, playback and
    // held steps wait; they go on when this turns false.
    void setWaiting(bool waiting);

signals:
    // Before a seek moves the minute: the pending view is saved and the chart adopts its view afresh.
    void seeking();
    void minuteChanged(std::optional<qint64> minute);
    void playingChanged(bool playing);

private:
    struct Hold {
        int direction = 1;
        int candles = 1;
        std::optional<int> key;
        int repeats = 0;
        qint64 lastRepeatMs = 0;
    };

    void setPlaying(bool playing);
    void schedule();
    void playTick();
    void holdRepeat();

    core::Timers& m_timers;
    std::function<ReplayContext()> m_context;
    std::optional<qint64> m_minute;
    bool m_playing = false;
    qint64 m_lastTickMs = 0;
    PlaySpeed m_speed = playSpeed(2);
    std::optional<Hold> m_hold;
    bool m_waiting = false;
    core::TimerId m_playTimer = 0;
    core::TimerId m_holdTimer = 0;
};

} // namespace talvo::replay
