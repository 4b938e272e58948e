#pragma once
// Left and Right step the replay (Shift: 10 candles) and hold to repeat, unless a modifier other
// than Shift is held or the keyboard focus is in a place that owns the arrow keys itself (text,
// lists, tables, tab bars, other sliders, menus, dialogs). The key's own auto-repeat is swallowed:
// the hold repeats instead. Pointer releases and a window losing the focus end a hold.

#include <QObject>

#include <functional>

class QWidget;

namespace talvo::replay {

class ReplayController;

inline constexpr int kShiftStepCandles = 10;

// Whether the arrow keys belong to `focus` (the timeline slider `timeline` excepted).
bool focusOwnsArrowKeys(const QWidget* focus, const QWidget* timeline);

class ReplayKeys final : public QObject {
    Q_OBJECT
public:
    // Watches the application's input while `scope` is visible in the active window.
    ReplayKeys(ReplayController& controller, QWidget* scope, QObject* parent = nullptr);
    ~ReplayKeys() override;

    void setTimeline(const QWidget* timeline) { m_timeline = timeline; }
    // Runs on every pointer release in the application (the timeline's scrub ends there too).
    void setOnPointerRelease(std::function<void()> callback) { m_onPointerRelease = std::move(callback); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inScope() const;

    ReplayController& m_controller;
    QWidget* m_scope;
    const QWidget* m_timeline = nullptr;
    std::function<void()> m_onPointerRelease;
};

} // namespace talvo::replay
