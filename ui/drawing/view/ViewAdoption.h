#pragma once
// The view the chart keeps between data updates: adopted from the page when its view key changes
// (with the future band pending until the plot has a width), followed by the user's own moves,
// and re-applied after every data update so that live candles do not change the user's zoom.

#include "ui/drawing/view/ChartView.h"

#include <QString>

#include <optional>

namespace talvo::view {

class ViewAdoption final {
public:
    // Takes the page's view when the key is new (the first key always is); returns whether it did.
    bool adopt(const QString& viewKey, const ChartView& view);
    // The user moved the chart: the view on screen is kept as it is.
    void keep(const ChartView& view);

    // The view to apply now: a pending future band is resolved first when the plot has a width
    // (without a band the view is taken as it is). None before any view was adopted.
    std::optional<ChartView> resolve(std::optional<double> futureBand, double plotWidthPx);

    bool bandPending() const { return m_bandPending; }
    const std::optional<ChartView>& view() const { return m_view; }

private:
    std::optional<QString> m_viewKey;
    std::optional<ChartView> m_view;
    bool m_bandPending = true;
};

} // namespace talvo::view
