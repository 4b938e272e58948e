#pragma once
// The replay bar's timeline: a slider from the earliest replay minute to the live minute in steps
// of one period, with the marks of what replays at once and what needs the archive under it.
// Dragging seeks forced (so passing near the end keeps replaying) and settles when the pointer is
// released; the keyboard seeks unforced, to now at the end.

#include "ui/chart/replay/ReplayMath.h"

#include <QWidget>

class QSlider;

namespace talvo::replay {

class ReplayMarksStrip final : public QWidget {
    Q_OBJECT
public:
    explicit ReplayMarksStrip(QWidget* parent = nullptr);
    void setMarks(const std::optional<ReplayMarks>& marks, const QString& zone);
    // The title of the mark at `x`, empty where there is none.
    QString titleAt(int x) const;
    QString edgeLabel() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString spanTitle(const MarkSpan& span, const QString& key) const;

    std::optional<ReplayMarks> m_marks;
    QString m_zone;
};

class ReplayTimeline final : public QWidget {
    Q_OBJECT
public:
    explicit ReplayTimeline(QWidget* parent = nullptr);

    // The range, the step and the position (the replay minute, else the live minute).
    void setRange(const ReplayLimits& limits, qint64 periodMs, std::optional<qint64> minute);
    void setMarks(const std::optional<ReplayMarks>& marks, const QString& zone);
    // Any pointer release in the window: a drag in progress settles.
    void pointerReleased();

    QSlider* slider() const { return m_slider; }
    ReplayMarksStrip* strip() const { return m_strip; }
    bool grabbed() const { return m_grabbed; }

signals:
    void seekRequested(qint64 atMs, bool forced);
    void seekToNowRequested();

private:
    void valueChanged(int value);
    qint64 timeOf(int value) const;

    QSlider* m_slider;
    ReplayMarksStrip* m_strip;
    ReplayLimits m_limits;
    qint64 m_periodMs = 60'000;
    bool m_grabbed = false;
    std::optional<int> m_heldValue;
    bool m_heldAtEnd = false;
};

} // namespace talvo::replay
