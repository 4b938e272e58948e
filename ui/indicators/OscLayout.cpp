/*
 * Holds the fixed table of oscillator layouts, converts between a layout and its id, and picks the
 * pane of one indicator. paneOf decides first on the MFRACTAL curve switch, then on the group,
 * then on the layout.
 */
#include "ui/indicators/OscLayout.h"

#include "ui/indicators/IndicatorGroups.h"

#include <algorithm>

namespace talvo::indicators {

const QList<OscLayoutRecord>& oscLayouts()
{
    static const QList<OscLayoutRecord> layouts = {
        {OscLayout::Type, QStringLiteral("type"), QStringLiteral("osc.type"), QStringLiteral("osc.typeHint")},
        {OscLayout::Combined, QStringLiteral("combined"), QStringLiteral("osc.combined"),
         QStringLiteral("osc.combinedHint")},
        {OscLayout::Tf, QStringLiteral("tf"), QStringLiteral("osc.tf"), QStringLiteral("osc.tfHint")},
        {OscLayout::Separate, QStringLiteral("separate"), QStringLiteral("osc.separate"),
         QStringLiteral("osc.separateHint")},
    };
    return layouts;
}

QString oscLayoutId(OscLayout layout)
{
    // Indexes the table by the enum's value, so the table must list the layouts in enum order.
    return oscLayouts().at(static_cast<int>(layout)).id;
}

OscLayout oscLayoutFromId(const QString& id)
{
    const auto& layouts = oscLayouts();
    const auto found =
        std::find_if(layouts.begin(), layouts.end(), [&](const OscLayoutRecord& r) { return r.id == id; });
    // An unknown or empty id falls back to the type layout.
    return found == layouts.end() ? OscLayout::Type : found->layout;
}

QString paneOf(IndicatorGroup group, const QString& code, const QString& suffix, OscLayout layout, bool curveOn)
{
    // MFRACTAL with its curve off goes to the price pane, whatever the layout.
    if (group == IndicatorGroup::MFractal && !curveOn)
        return kPricePane;
    if (!isOscillatorGroup(group))
        return groupRecord(group).homePane;
    // Under the separate layout each oscillator, MFRACTAL included, gets a pane named by its own
    // code.
    if (layout == OscLayout::Separate)
        return code;
    // In the combined and tf layouts MFRACTAL keeps its own pane and does not share.
    if (group == IndicatorGroup::MFractal)
        return kMomentumFractalPane;
    if (layout == OscLayout::Combined)
        return kCombinedPane;
    // One pane per time frame, e.g. suffix "60" gives pane "osc-60".
    if (layout == OscLayout::Tf)
        return QStringLiteral("osc-") + suffix;
    // The type layout puts each oscillator in its group's home pane.
    return groupRecord(group).homePane;
}

} // namespace talvo::indicators
