/*
 * Keeps at most one pending user view change and writes it to the saved views after a quiet spell
 * of kSaveDelayMs, or at once on a time-frame switch, a saveNow call or destruction. The key built
 * by inputs combines instrument, time frame and two counters: reset and bandChanged bump one
 * counter, seeked bumps the other, and either bump makes the chart adopt the view afresh.
 */
#include "ui/chart/ChartViewKeeper.h"

namespace talvo::chart {

namespace {

// Fixed bands map to their share of the view. Auto yields no share, and the chart then places the
// future itself.
std::optional<double> bandShare(indicators::FutureBand band)
{
    switch (band) {
    case indicators::FutureBand::P10: return 0.10;
    case indicators::FutureBand::P25: return 0.25;
    case indicators::FutureBand::P40: return 0.40;
    case indicators::FutureBand::Auto: break;
    }
    return std::nullopt;
}

} // namespace

ChartViewKeeper::ChartViewKeeper(core::LocalStore& store, core::Timers& timers)
    : m_timers(timers)
    , m_views(store)
{
}

ChartViewKeeper::~ChartViewKeeper()
{
    saveNow();
}

drawing::ViewInputs ChartViewKeeper::inputs(const QString& canonical, market::TimeFrame tf,
                                            indicators::FutureBand band) const
{
    drawing::ViewInputs inputs;
    inputs.view = m_views.viewOrDefault(tf);
    inputs.viewDefault = view::defaultView(tf);
    // After two resets and one seek the key ends in "|2|1". Any bump of either counter gives a key
    // the chart has not seen.
    inputs.viewKey = QStringLiteral("%1|%2|%3|%4").arg(canonical, market::timeFrameText(tf)).arg(m_resets).arg(m_seeks);
    inputs.futureBand = bandShare(band);
    return inputs;
}

void ChartViewKeeper::viewChanged(market::TimeFrame tf, const view::ChartView& view, bool nowOnScreen)
{
    // A pending change on another time frame is written first, so the new one does not overwrite
    // it unsaved.
    if (m_pending && m_pending->tf != tf)
        saveNow();
    m_pending = Pending{tf, view, nowOnScreen};
    // Each change restarts the delay. Within 400 ms, only the last of a burst of changes is saved.
    m_timers.cancel(m_timer);
    m_timer = m_timers.once(kSaveDelayMs, [this] {
        m_timer = 0;
        saveNow();
    });
}

void ChartViewKeeper::saveNow()
{
    m_timers.cancel(m_timer);
    m_timer = 0;
    if (!m_pending)
        return;
    // The pending entry is copied and cleared before saving, so a save that triggers another
    // change starts clean.
    const Pending pending = *m_pending;
    m_pending.reset();
    view::ChartView next = pending.view;
    // With the now candle off screen the future share of the view before is kept.
    if (!pending.nowOnScreen)
        next.futureBars = m_views.viewOrDefault(pending.tf).futureBars;
    m_views.save(pending.tf, next);
}

void ChartViewKeeper::reset(market::TimeFrame tf)
{
    m_timers.cancel(m_timer);
    m_timer = 0;
    // The pending change is dropped rather than saved, so the reset is not undone by it.
    m_pending.reset();
    m_views.reset(tf);
    ++m_resets;
}

void ChartViewKeeper::bandChanged()
{
    saveNow();
    ++m_resets;
}

} // namespace talvo::chart
