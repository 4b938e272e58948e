/*
 * Builds chart records in two passes. First the catalog is sorted by catalogLess() and each
 * definition becomes a ChartIndicator through fromDefinition(). Only then are dashes assigned,
 * because dashesByCode() takes the whole list together with the visible codes. fromDefinition()
 * derives every field from the normalized type and its traits, the code, the definition and the
 * options.
 */
#include "ui/indicators/ChartIndicators.h"

#include "ui/indicators/CodeRules.h"
#include "ui/indicators/DashRule.h"

#include <algorithm>

namespace talvo::indicators {

namespace {

ChartIndicator fromDefinition(const market::IndicatorDefinition& definition, const ChartIndicatorOptions& options,
                              const ColourResolver& colours)
{
    // All type lookups below use the normalized type; the display name gets both it and the
    // definition's raw name.
    const QString type = normalizedType(definition.type);
    const TypeTraits traits = typeTraits(type);
    ChartIndicator item;
    item.code = definition.code;
    item.type = type;
    item.group = traits.group;
    item.shortLabel = codeSuffix(definition.code);
    // The pane depends on the layout and the curve switch, so changing either option gives
    // different records.
    item.pane = paneOf(item.group, item.code, item.shortLabel, options.layout, options.curveOn);
    item.name = displayName(definition.code, type, definition.name);
    const int slot = paletteSlot(definition.code, type);
    // Without a resolver, the line colour stays an invalid QColor and both band colours stay
    // unset.
    if (colours) {
        const IndicatorColours resolved = colours(definition, slot);
        item.colour = resolved.line;
        item.upper = resolved.upper;
        item.lower = resolved.lower;
    }
    item.width = lineWidth(definition.code, type);
    item.precision = valuePrecision(type, definition.precision, options.priceDecimals);
    item.bounded = traits.bounded;
    item.isSigned = traits.isSigned;
    item.nwe = traits.channel;
    item.marks = traits.marks;
    item.triangles = traits.triangles;
    item.signalOnly = isSignalOnly(type, options.curveOn);
    item.predicts = definition.hasPrediction;
    item.period = definition.periodMinutes;
    return item;
}

} // namespace

std::vector<market::IndicatorDefinition> sortedCatalog(std::vector<market::IndicatorDefinition> catalog)
{
    // stable_sort keeps definitions that compare equal in their incoming order.
    std::stable_sort(catalog.begin(), catalog.end(),
                     [](const market::IndicatorDefinition& a, const market::IndicatorDefinition& b) {
                         return catalogLess(a.code, a.type, b.code, b.type);
                     });
    return catalog;
}

QList<ChartIndicator> chartIndicators(const std::vector<market::IndicatorDefinition>& catalog,
                                      const QSet<QString>& visibleCodes, const ChartIndicatorOptions& options,
                                      const ColourResolver& colours)
{
    QList<ChartIndicator> items;
    for (const market::IndicatorDefinition& definition : sortedCatalog(catalog))
        items.append(fromDefinition(definition, options, colours));
    // Dashes are worked out over the full list. A code missing from the result is drawn solid.
    const QHash<QString, Dash> dashes = dashesByCode(items, visibleCodes);
    for (ChartIndicator& item : items)
        item.dash = dashes.value(item.code, Dash::Solid);
    return items;
}

bool indicatorsLocked(bool catalogRefused, bool catalogEmpty, bool indicatorsGranted)
{
    // A refused catalog always locks. An empty one locks only without the feature, so a granted
    // plan with an empty catalog stays unlocked.
    return catalogRefused || (catalogEmpty && !indicatorsGranted);
}

} // namespace talvo::indicators
