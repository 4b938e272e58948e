/*
 * Gives every indicator code a dash style based on which groups have a visible indicator in its
 * pane. It first gathers the visible groups per pane, then asks dashOf for each indicator, visible
 * or not.
 */
#include "ui/indicators/DashRule.h"

#include "ui/indicators/IndicatorGroups.h"

namespace talvo::indicators {

namespace {

Dash dashOf(IndicatorGroup group, const QSet<IndicatorGroup>& groupsInPane)
{
    const auto partner = fractalPartner(group);
    const bool partnerOn = partner && groupsInPane.contains(*partner);
    const bool crossOn =
        (group == IndicatorGroup::Freq || group == IndicatorGroup::Fractal) &&
        (groupsInPane.contains(IndicatorGroup::Hull) || groupsInPane.contains(IndicatorGroup::HFractal));
    // When both conditions hold, the line is dotted rather than either single style: a Freq line
    // with both Fractal and Hull visible in its pane is dotted.
    if (partnerOn && crossOn)
        return Dash::Dotted;
    if (partnerOn)
        return Dash::Long;
    if (crossOn)
        return Dash::Dashed;
    return Dash::Solid;
}

} // namespace

QHash<QString, Dash> dashesByCode(const QList<ChartIndicator>& indicators, const QSet<QString>& visibleCodes)
{
    QHash<QString, QSet<IndicatorGroup>> groupsByPane;
    for (const ChartIndicator& item : indicators) {
        if (visibleCodes.contains(item.code))
            groupsByPane[item.pane].insert(item.group);
    }
    QHash<QString, Dash> dashes;
    // A pane with no visible indicator yields an empty set, so its indicators come out solid.
    for (const ChartIndicator& item : indicators)
        dashes.insert(item.code, dashOf(item.group, groupsByPane.value(item.pane)));
    return dashes;
}

} // namespace talvo::indicators
