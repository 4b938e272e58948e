/*
 * Holds the hovered line key and reports each change through the callback. The report of none is
 * delayed by a one-shot timer whose id set and clear share, with zero meaning no grace is running.
 */
#include "ui/drawing/HoverGrace.h"

namespace talvo::drawing {

HoverGrace::HoverGrace(core::Timers& timers, Report report)
    : m_timers(timers)
    , m_report(std::move(report))
{
}

HoverGrace::~HoverGrace()
{
    // The pending grace is cancelled so its callback, which captures this object, does not fire
    // after destruction.
    cancelGrace();
}

void HoverGrace::set(const std::optional<QString>& key)
{
    // An empty key counts as none.
    if (key && !key->isEmpty()) {
        cancelGrace();
        if (m_key != key) {
            m_key = key;
            m_report(m_key);
        }
        return;
    }
    // A running grace is left to finish, so repeated calls with none do not push its end further
    // out.
    if (m_grace != 0)
        return;
    m_grace = m_timers.once(kGraceMs, [this] {
        // The id is zeroed once the timer fires, so the next none starts a fresh grace.
        m_grace = 0;
        if (m_key) {
            m_key.reset();
            m_report(m_key);
        }
    });
}

void HoverGrace::clear()
{
    cancelGrace();
    if (m_key) {
        m_key.reset();
        m_report(m_key);
    }
}

void HoverGrace::cancelGrace()
{
    m_timers.cancel(m_grace);
    m_grace = 0;
}

} // namespace talvo::drawing
