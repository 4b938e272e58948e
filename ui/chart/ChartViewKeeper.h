#pragma once
// The chart's view per time frame on this device: the view to show and its key, and the saving of
// the user's view 400 ms after the last change (at once before a pick or when the page closes).

#include "ui/core/Timers.h"
#include "ui/drawing/ChartInputs.h"
#include "ui/drawing/view/SavedChartViews.h"
#include "ui/indicators/ChartSettings.h"

#include <optional>

namespace talvo::chart {

class ChartViewKeeper final {
public:
    static constexpr qint64 kSaveDelayMs = 400;

    ChartViewKeeper(core::LocalStore& store, core::Timers& timers);
    ~ChartViewKeeper();
    ChartViewKeeper(const ChartViewKeeper&) = delete;
    ChartViewKeeper& operator=(const ChartViewKeeper&) = delete;

    // What the chart adopts for this instrument and time frame; a new key makes it adopt afresh.
    drawing::ViewInputs inputs(const QString& canonical, market::TimeFrame tf, indicators::FutureBand band) const;
    bool hasOwnView(market::TimeFrame tf) const { return m_views.saved(tf).has_value(); }

    // The chart reported a view change by the user on `tf`.
    void viewChanged(market::TimeFrame tf, const view::ChartView& view, bool nowOnScreen);
    // Carries out the pending save now.
    void saveNow();
    // Drops the pending save and the saved view of `tf`; the default is adopted afresh.
    void reset(market::TimeFrame tf);
    // The future band changed: the view is placed afresh.
    void bandChanged();
    // A replay seek: the chart adopts the view afresh.
    void seeked() { ++m_seeks; }

private:
    struct Pending {
        market::TimeFrame tf;
        view::ChartView view;
        bool nowOnScreen = false;
    };

    core::Timers& m_timers;
    view::SavedChartViews m_views;
    std::optional<Pending> m_pending;
    core::TimerId m_timer = 0;
    int m_resets = 0;
    int m_seeks = 0;
};

} // namespace talvo::chart
