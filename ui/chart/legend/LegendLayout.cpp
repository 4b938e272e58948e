/*
 * Pure functions that decide what each pane's legend lists, where its block goes, and which pane
 * request a toggle or the room button makes. `paneGroups` follows the group table's order and
 * fills each group with catalog indicators for the pane. The block functions turn pane boxes into
 * a top, height and left. `toggledPane`, `roomButton` and `resolvedFocus` map the current pane
 * request, boxes and focus inputs to their next values.
 */
#include "ui/chart/legend/LegendLayout.h"

#include "ui/indicators/IndicatorGroups.h"

#include <QtMath>

#include <algorithm>

namespace talvo::legend {

std::vector<LegendGroup> paneGroups(const QString& paneId, const QList<indicators::ChartIndicator>& catalog,
                                    const QSet<QString>& visible)
{
    std::vector<LegendGroup> groups;
    // Groups follow the group table's order; members within a group keep the catalog's order.
    for (const indicators::GroupRecord& record : indicators::groupTable()) {
        LegendGroup group;
        group.group = record.group;
        for (const indicators::ChartIndicator& indicator : catalog) {
            if (indicator.group != record.group)
                continue;
            // Indicators placed in another pane are skipped. On the price pane, indicators with
            // marks are kept wherever they are placed.
            if (indicator.pane != paneId && !(paneId == kPricePaneId && indicator.marks))
                continue;
            group.members.append(indicator);
            // `visibleOnes` is always a subset of `members`, in the same order.
            if (visible.contains(indicator.code))
                group.visibleOnes.append(indicator);
        }
        // Groups with no member in this pane are dropped.
        if (!group.members.isEmpty())
            groups.push_back(std::move(group));
    }
    return groups;
}

bool isStrip(const drawing::PaneBox& box)
{
    return box.id != kPricePaneId && box.state != drawing::PaneState::Open;
}

int blockTop(const drawing::PaneBox& box)
{
    // A strip is centred in its box: top 300 and height 40 give 300 + 11 = 311. Boxes shorter than
    // 18 px start at their top.
    if (isStrip(box))
        return box.top + std::max(0, qRound((box.height - kStripRowPx) / 2.0));
    return box.top + kBlockTopGapPx;
}

int blockHeight(const drawing::PaneBox& box, int rows)
{
    // Negative row counts give a height of zero.
    return isStrip(box) ? kStripRowPx : kRowPx * std::max(rows, 0);
}

int blockLeft(int top, int height, int chartBottom)
{
    const int bandTop = chartBottom - 29;
    const int bandBottom = chartBottom - 10;
    // An overlap test against the band. For chartBottom 500 the band is 471 to 490; a block at 460
    // with height 21 ends at 481, so it reaches the band and gets 48 px.
    const bool reaches = top < bandBottom && top + height > bandTop;
    return reaches ? kShiftedLeftPx : kBlockLeftPx;
}

drawing::PaneAsk toggledPane(const drawing::PaneAsk& ask, const drawing::PaneBox& box)
{
    drawing::PaneAsk next = ask;
    switch (box.state) {
    case drawing::PaneState::Open:
        // Closing an open pane collapses it and unpins it.
        next.collapsed.insert(box.id);
        next.pinned.removeAll(box.id);
        break;
    case drawing::PaneState::Strip:
    case drawing::PaneState::Auto:
        // A strip the user did not collapse was collapsed for room: pinning alone opens it.
        next.collapsed.remove(box.id);
        next.pinned.removeAll(box.id);
        // The pane is removed before it is appended, so it appears only once and sits last.
        next.pinned.append(box.id);
        break;
    }
    return next;
}

std::optional<RoomButton> roomButton(const std::vector<drawing::PaneBox>& boxes, int relieved, bool force)
{
    const auto firstAuto = std::find_if(
        boxes.begin(), boxes.end(), [](const drawing::PaneBox& box) { return box.state == drawing::PaneState::Auto; });
    const auto firstSub =
        std::find_if(boxes.begin(), boxes.end(), [](const drawing::PaneBox& box) { return box.id != kPricePaneId; });
    // The button goes on the first auto pane, else on the first pane that is not the price pane.
    // If neither exists there is no button.
    const auto carrier = firstAuto != boxes.end() ? firstAuto : firstSub;
    if (carrier == boxes.end())
        return std::nullopt;
    // With force on and panes relieved, the button is "Fit" and its count is 0.
    if (force && relieved > 0)
        return RoomButton{carrier->id, true, 0};
    const auto autoCount = int(std::count_if(
        boxes.begin(), boxes.end(), [](const drawing::PaneBox& box) { return box.state == drawing::PaneState::Auto; }));
    // With force off and panes auto-collapsed, the button is "+n", where n is their count.
    if (!force && autoCount > 0)
        return RoomButton{carrier->id, false, autoCount};
    // Force on with nothing relieved, or force off with nothing collapsed, shows no button.
    return std::nullopt;
}

std::optional<QString> resolvedFocus(bool focusOn, const std::optional<QString>& pointedCode,
                                     const std::optional<QString>& chartCode,
                                     const QList<indicators::ChartIndicator>& catalog, const QSet<QString>& visible)
{
    if (!focusOn)
        return std::nullopt;
    const auto focusable = [&](const std::optional<QString>& code) {
        // A code is focusable only when it is present, visible and in the catalog as an indicator
        // that is not signal-only.
        if (!code || !visible.contains(*code))
            return false;
        return std::any_of(catalog.begin(), catalog.end(), [&](const indicators::ChartIndicator& indicator) {
            return indicator.code == *code && !indicator.signalOnly;
        });
    };
    // A pointed code takes priority over the chart's line.
    if (focusable(pointedCode))
        return pointedCode;
    if (focusable(chartCode))
        return chartCode;
    return std::nullopt;
}

} // namespace talvo::legend
