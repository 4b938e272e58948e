/*
 * Builds the chart's list of panes from the visible indicators. paneList sorts them into three
 * sets: the pane ids in use, the oscillators not on the price pane, and those oscillators that are
 * not MFRACTAL. It then passes them to the builder for the layout. The price pane always comes
 * first, the ATR pane last when used, and each layout's builder adds MFRACTAL's pane through
 * momentumFractalPane. The stretch constants weigh pane heights against each other, and
 * guideValues reads a pane's range flags.
 */
#include "ui/indicators/PaneList.h"

#include "ui/indicators/CodeRules.h"
#include "ui/indicators/IndicatorGroups.h"
#include "ui/indicators/MinutesLabel.h"

#include <algorithm>

namespace talvo::indicators {

namespace {

const QString kOscillatorsLabel = QStringLiteral("FREQ/HULL/FRACTAL");

// Relative heights: the price pane at 5.2 against two type panes at 1.25 each takes 5.2 of 7.7,
// about two thirds of the height.
constexpr double kPriceStretch = 5.2;
constexpr double kTypeStretch = 1.25;
constexpr double kCombinedStretch = 2;
constexpr double kTimeFrameStretch = 1;
constexpr double kSeparateStretch = 0.8;
constexpr double kVolatilityStretch = 0.7;

PaneSpec momentumFractalPane(const TextOf& text)
{
    // MFRACTAL's pane is bounded and signed, so it gets the single guide at 0.
    return {kMomentumFractalPane, groupLabel(IndicatorGroup::MFractal, text), kTypeStretch, true, true};
}

QList<PaneSpec> combinedPanes(const QList<ChartIndicator>& nonMomentum, bool momentumUsed, const TextOf& text)
{
    QList<PaneSpec> panes;
    // The shared pane appears only when some oscillator other than MFRACTAL is visible; MFRACTAL
    // keeps its own pane here.
    if (!nonMomentum.isEmpty())
        panes.append({kCombinedPane, kOscillatorsLabel, kCombinedStretch, true});
    if (momentumUsed)
        panes.append(momentumFractalPane(text));
    return panes;
}

QList<PaneSpec> timeFramePanes(const QList<ChartIndicator>& nonMomentum, bool momentumUsed, const TextOf& text)
{
    QStringList suffixes;
    // One pane per distinct suffix, so two indicators on "60" share pane "osc-60", labelled with
    // minutesLabel as "FREQ/HULL/FRACTAL 1h".
    for (const ChartIndicator& item : nonMomentum) {
        if (!suffixes.contains(item.shortLabel))
            suffixes.append(item.shortLabel);
    }
    std::sort(suffixes.begin(), suffixes.end(), naturalCodeLess);
    QList<PaneSpec> panes;
    for (const QString& suffix : suffixes)
        panes.append({QStringLiteral("osc-") + suffix, kOscillatorsLabel + QLatin1Char(' ') + minutesLabel(suffix),
                      kTimeFrameStretch, true});
    if (momentumUsed)
        panes.append(momentumFractalPane(text));
    return panes;
}

QList<PaneSpec> separatePanes(const QList<ChartIndicator>& oscillators, const TextOf& text)
{
    QList<PaneSpec> panes;
    // Each oscillator gets its own pane named by its code, and only MFRACTAL's pane is signed.
    for (const ChartIndicator& item : oscillators) {
        const bool momentum = item.group == IndicatorGroup::MFractal;
        panes.append({item.code, groupLabel(item.group, text) + QLatin1Char(' ') + item.shortLabel, kSeparateStretch,
                      true, momentum});
    }
    return panes;
}

// Walks the group table, so type panes come in group order and only for home panes that a visible
// indicator uses.
QList<PaneSpec> typePanes(const QSet<QString>& usedPanes, const TextOf& text)
{
    QList<PaneSpec> panes;
    for (const GroupRecord& group : groupTable()) {
        if (!isOscillatorGroup(group.group) || !usedPanes.contains(group.homePane))
            continue;
        if (group.group == IndicatorGroup::MFractal)
            panes.append(momentumFractalPane(text));
        else
            panes.append({group.homePane, groupLabel(group.group, text), kTypeStretch, true});
    }
    return panes;
}

} // namespace

QList<PaneSpec> paneList(const QList<ChartIndicator>& indicators, const QSet<QString>& visibleCodes, OscLayout layout,
                         const TextOf& text)
{
    QSet<QString> usedPanes;
    QList<ChartIndicator> oscillators;
    QList<ChartIndicator> nonMomentum;
    for (const ChartIndicator& item : indicators) {
        // Hidden indicators create no pane.
        if (!visibleCodes.contains(item.code))
            continue;
        usedPanes.insert(item.pane);
        // Non-oscillators and indicators placed on the price pane only mark their pane as used.
        if (!isOscillatorGroup(item.group) || item.pane == kPricePane)
            continue;
        oscillators.append(item);
        if (item.group != IndicatorGroup::MFractal)
            nonMomentum.append(item);
    }

    // The price pane has no label, no fixed range, and always comes first.
    QList<PaneSpec> panes = {{kPricePane, QString(), kPriceStretch, false}};
    // Read from the used panes rather than the groups, so an MFRACTAL drawn on the price pane adds
    // no pane of its own.
    const bool momentumUsed = usedPanes.contains(kMomentumFractalPane);
    switch (layout) {
    case OscLayout::Combined: panes += combinedPanes(nonMomentum, momentumUsed, text); break;
    case OscLayout::Tf: panes += timeFramePanes(nonMomentum, momentumUsed, text); break;
    case OscLayout::Separate: panes += separatePanes(oscillators, text); break;
    case OscLayout::Type: panes += typePanes(usedPanes, text); break;
    }
    // The ATR pane comes last and has no fixed range.
    if (usedPanes.contains(kVolatilityPane))
        panes.append({kVolatilityPane, QStringLiteral("ATR"), kVolatilityStretch, false});
    return panes;
}

QList<double> guideValues(const PaneSpec& pane, bool guidesOn)
{
    // Guides off, or a pane without a fixed range, gives no lines.
    if (!guidesOn || !pane.bounded)
        return {};
    if (pane.isSigned)
        return {0};
    return {10, 90};
}

} // namespace talvo::indicators
