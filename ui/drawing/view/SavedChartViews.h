#pragma once
// The chart views the user left per time frame, kept on this device under "talvo.chart.views" as
// a JSON object from time-frame text to {barSpacing, futureBars, margin}. Never sent anywhere.

#include "ui/core/LocalStore.h"
#include "ui/drawing/view/ChartView.h"

#include <QList>
#include <QString>

#include <optional>

namespace talvo::view {

inline const QString kChartViewsKey = QStringLiteral("talvo.chart.views");

class SavedChartViews final {
public:
    explicit SavedChartViews(core::LocalStore& store);

    // The saved view of the time frame (members that are missing or not finite numbers take the
    // default's, the rest are clamped), or none when the time frame has no entry.
    std::optional<ChartView> saved(market::TimeFrame tf) const;
    // The saved view, else the time frame's default.
    ChartView viewOrDefault(market::TimeFrame tf) const;
    // Writes the clamped view; false when the store refused the write.
    bool save(market::TimeFrame tf, const ChartView& view);
    void reset(market::TimeFrame tf);
    void resetAll();
    // The time frames with a saved view, in the order of the time-frame controls.
    QList<market::TimeFrame> savedTimeFrames() const;

private:
    core::LocalStore& m_store;
};

} // namespace talvo::view
