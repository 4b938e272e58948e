/*
 * Timestamps gestures from the shared timers and counts live OwnChange guards. A change is the
 * user's only when no guard lives and either a button is held or the last gesture is within the
 * window.
 */
#include "ui/drawing/view/UserMoves.h"

namespace talvo::view {

UserMoves::UserMoves(const core::Timers& timers)
    : m_timers(timers)
{
}

void UserMoves::gesture()
{
    m_lastGestureMs = m_timers.nowMs();
    m_gestureSeen = true;
}

void UserMoves::setButtonHeld(bool held)
{
    m_buttonHeld = held;
    // Presses and releases both count as gestures, so the window also runs after a release.
    gesture();
}

UserMoves::OwnChange::OwnChange(UserMoves& moves)
    : m_moves(moves)
{
    ++m_moves.m_ownChanges;
}

UserMoves::OwnChange::~OwnChange()
{
    --m_moves.m_ownChanges;
}

bool UserMoves::isUserMove() const
{
    if (m_ownChanges > 0)
        return false;
    const bool recent = m_gestureSeen && m_timers.nowMs() - m_lastGestureMs <= kUserGestureWindowMs;
    return m_buttonHeld || recent;
}

} // namespace talvo::view
