#pragma once
// The replay bar below the chart: the time button with its popover (replay from a typed date and
// time, or the plan lock), step back, play/pause and step forward, the timeline with its marks,
// the speed and the live button. It shows a ReplayBarState and asks for replay operations.

#include "ui/chart/replay/ReplayMath.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace talvo::widgets {
class LockedBox;
class SegmentedControl;
} // namespace talvo::widgets

namespace talvo::replay {

class ReplayTimeline;

struct ReplayBarState final {
    bool allowed = false;
    std::optional<qint64> minute;
    bool playing = false;
    ReplayLimits limits;
    qint64 periodMs = 60'000;
    std::optional<ReplayMarks> marks;
    QString zone = QStringLiteral("UTC");
    int speed = 2;
    std::optional<QString> planName;
};

// The popover of the time button.
class ReplayTimePopover final : public QFrame {
    Q_OBJECT
public:
    explicit ReplayTimePopover(QWidget* parent = nullptr);
    void setState(const ReplayBarState& state);
    // Reads the field as a wall-clock time in the user's zone; a valid one seeks (clamped) and closes.
    void go();

    QLineEdit* field() const { return m_field; }
    QString heading() const;

signals:
    void seekRequested(qint64 atMs);
    void comparePlansRequested();

private:
    ReplayBarState m_state;
    QLabel* m_heading;
    QWidget* m_allowed;
    QLineEdit* m_field;
    QLabel* m_earliest;
    QPushButton* m_go;
    widgets::LockedBox* m_locked;
};

class ReplayBar final : public QFrame {
    Q_OBJECT
public:
    explicit ReplayBar(QWidget* parent = nullptr);

    void setState(const ReplayBarState& state);
    const ReplayBarState& state() const { return m_state; }
    // Any pointer release in the window (a drag of the timeline settles).
    void pointerReleased();

    QToolButton* timeButton() const { return m_timeButton; }
    ReplayTimePopover* popover() const { return m_popover; }
    QToolButton* backButton() const { return m_back; }
    QToolButton* playButton() const { return m_play; }
    QToolButton* forwardButton() const { return m_forward; }
    ReplayTimeline* timeline() const { return m_timeline; }
    widgets::SegmentedControl* speedControl() const { return m_speed; }
    QComboBox* speedCombo() const { return m_speedCombo; }
    QPushButton* liveButton() const { return m_live; }

signals:
    void seekRequested(qint64 atMs, bool forced);
    void seekToNowRequested();
    void stepRequested(int direction, int candles);
    void holdRequested(int direction, int candles);
    void playToggled();
    void liveRequested();
    void speedChosen(int speed);
    void comparePlansRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* makeStepButton(int direction);
    void openPopover();
    void refreshTexts();
    void restyle();
    void fitSpeed();

    ReplayBarState m_state;
    QToolButton* m_timeButton;
    ReplayTimePopover* m_popover;
    QToolButton* m_back;
    QToolButton* m_play;
    QToolButton* m_forward;
    ReplayTimeline* m_timeline;
    widgets::SegmentedControl* m_speed;
    QComboBox* m_speedCombo;
    QPushButton* m_live;
    QToolButton* m_pointerHeld = nullptr; // a step button pressed with the pointer
};

// Above the chart while replaying: the mark, "Replay", the minute with its offset, what the chart
// shows, and "Back to live".
class ReplayBanner final : public QFrame {
    Q_OBJECT
public:
    explicit ReplayBanner(QWidget* parent = nullptr);
    void setMinute(std::optional<qint64> minute, const QString& zone);
    QString minuteText() const;
    QPushButton* liveButton() const { return m_live; }

signals:
    void liveRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::optional<qint64> m_minute;
    QString m_zone;
    QLabel* m_mark;
    QLabel* m_title;
    QLabel* m_time;
    QLabel* m_text;
    QPushButton* m_live;
};

} // namespace talvo::replay
