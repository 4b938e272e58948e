#pragma once
// The hover key of a line with a short grace: moving onto a line reports it at once, leaving
// every line reports none only after the grace, so a pointer crossing a gap between two lines
// does not flicker the focus. Used by the chart's line hover and the legend.

#include "ui/core/Timers.h"

#include <QString>

#include <functional>
#include <optional>

namespace talvo::drawing {

class HoverGrace final {
public:
    static constexpr qint64 kGraceMs = 180;
    using Report = std::function<void(const std::optional<QString>& key)>;

    HoverGrace(core::Timers& timers, Report report);
    ~HoverGrace();
    HoverGrace(const HoverGrace&) = delete;
    HoverGrace& operator=(const HoverGrace&) = delete;

    // A key reports at once when it differs; none starts the grace (unless it already runs).
    void set(const std::optional<QString>& key);
    // Cancels the grace and reports none when a key was set.
    void clear();
    const std::optional<QString>& key() const { return m_key; }

private:
    void cancelGrace();

    core::Timers& m_timers;
    Report m_report;
    std::optional<QString> m_key;
    core::TimerId m_grace = 0;
};

} // namespace talvo::drawing
