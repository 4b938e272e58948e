#pragma once
// Tells a visible-range change the user made (a button held, or within 700 ms of a gesture) from
// one the chart made itself while applying data or a view.

#include "ui/core/Timers.h"

namespace talvo::view {

inline constexpr qint64 kUserGestureWindowMs = 700;

class UserMoves final {
public:
    explicit UserMoves(const core::Timers& timers);

    // A pointer press, a move while pressed, a release, a wheel step or a touch start.
    void gesture();
    void setButtonHeld(bool held);
    bool buttonHeld() const { return m_buttonHeld; }

    // While one of these lives, range changes are the chart's own.
    class OwnChange final {
    public:
        explicit OwnChange(UserMoves& moves);
        ~OwnChange();
        OwnChange(const OwnChange&) = delete;
        OwnChange& operator=(const OwnChange&) = delete;

    private:
        UserMoves& m_moves;
    };
    [[nodiscard]] OwnChange ownChange() { return OwnChange(*this); }

    // Whether a range change happening now is the user's.
    bool isUserMove() const;

private:
    const core::Timers& m_timers;
    qint64 m_lastGestureMs = 0;
    bool m_gestureSeen = false;
    bool m_buttonHeld = false;
    int m_ownChanges = 0;
};

} // namespace talvo::view
