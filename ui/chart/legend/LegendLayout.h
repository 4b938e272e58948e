#pragma once
// Which indicator groups each pane's legend lists, where its block sits, and the pane requests
// its toggles and room button make.

#include "ui/drawing/ChartInputs.h"
#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/IndicatorTypes.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace talvo::legend {

inline const QString kPricePaneId = QStringLiteral("price");
inline constexpr int kStripRowPx = 18;
inline constexpr int kRowPx = 21;
inline constexpr int kBlockTopGapPx = 6;
inline constexpr int kBlockLeftPx = 8;
inline constexpr int kShiftedLeftPx = 48;

struct LegendGroup final {
    indicators::IndicatorGroup group = indicators::IndicatorGroup::Trend;
    QList<indicators::ChartIndicator> members;     // every catalog indicator of the group in this pane
    QList<indicators::ChartIndicator> visibleOnes; // those listed
};

// The groups of a pane in their fixed order: those with an indicator placed in it, and on the
// price pane also every group whose indicator has marks.
std::vector<LegendGroup> paneGroups(const QString& paneId, const QList<indicators::ChartIndicator>& catalog,
                                    const QSet<QString>& visible);

// The top of a block: a strip line at the middle of a collapsed sub-pane, else 6 px under the box top.
int blockTop(const drawing::PaneBox& box);
bool isStrip(const drawing::PaneBox& box);
// A block's height for placement: 18 px for a strip, else 21 px per row.
int blockHeight(const drawing::PaneBox& box, int rows);
// 48 px when the block reaches into the band 29 to 10 px above `chartBottom`, else 8 px.
int blockLeft(int top, int height, int chartBottom);

// The request after a click on a sub-pane's toggle.
drawing::PaneAsk toggledPane(const drawing::PaneAsk& ask, const drawing::PaneBox& box);

struct RoomButton final {
    QString paneId;   // the pane that carries it
    bool fit = false; // "Fit" (force off), else "+n" (force on)
    int collapsed = 0;
};
// The room button, when one is shown: with force on and panes opened by the fit, "Fit"; with
// force off and panes collapsed for room, "+n"; on the first `auto` pane, else the first sub-pane.
std::optional<RoomButton> roomButton(const std::vector<drawing::PaneBox>& boxes, int relieved, bool force);

// The legend focus as given to the chart: none with `focus` off; else the legend or panel code when
// visible and not signal-only, else the chart's line under the same condition.
std::optional<QString> resolvedFocus(bool focusOn, const std::optional<QString>& pointedCode,
                                     const std::optional<QString>& chartCode,
                                     const QList<indicators::ChartIndicator>& catalog, const QSet<QString>& visible);

} // namespace talvo::legend
