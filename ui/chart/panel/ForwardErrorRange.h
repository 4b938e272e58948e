#pragma once
// The time span the forward lines' errors are measured over: the chart's visible span, taken
// 200 ms after it last changed, so panning does not recompute the errors at every step.

#include "ui/core/Timers.h"
#include "ui/market/ChartStore.h"

#include <QObject>

#include <optional>

namespace talvo::panel {

class ForwardErrorRange final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSettleDelayMs = 200;

    explicit ForwardErrorRange(core::Timers& timers, QObject* parent = nullptr);
    ~ForwardErrorRange() override;

    // The chart's visible span (epoch s) changed: a new span restarts the wait, an equal one changes
    // nothing.
    void setVisibleSpan(const market::SecondsRange& span);
    // The span taken last; none before the first one settled.
    std::optional<market::SecondsRange> range() const { return m_range; }

signals:
    void rangeChanged(const talvo::market::SecondsRange& range);

private:
    void take();

    core::Timers& m_timers;
    std::optional<market::SecondsRange> m_range;
    std::optional<market::SecondsRange> m_waiting;
    core::TimerId m_timer = 0;
};

} // namespace talvo::panel
