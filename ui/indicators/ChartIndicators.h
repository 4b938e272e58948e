#pragma once
// Turns the service's indicator catalog into the chart's ChartIndicator records, in catalog
// order, placed under the oscillator layout and dashed for the visible set.

#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/OscLayout.h"
#include "ui/market/Instrument.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace talvo::indicators {

// The colours of one code for the active theme (resolved by the colour schemes).
struct IndicatorColours final {
    QColor line;
    std::optional<QColor> upper;
    std::optional<QColor> lower;
};
using ColourResolver = std::function<IndicatorColours(const market::IndicatorDefinition& definition, int paletteSlot)>;

struct ChartIndicatorOptions final {
    OscLayout layout = OscLayout::Type;
    bool curveOn = true;              // the chart setting `mfCurve`
    std::optional<int> priceDecimals; // the instrument's, when known
};

// The catalog by the position of each type's group, then by code in natural order.
std::vector<market::IndicatorDefinition> sortedCatalog(std::vector<market::IndicatorDefinition> catalog);

// One record per definition in catalog order; colours stay unset without a resolver.
QList<ChartIndicator> chartIndicators(const std::vector<market::IndicatorDefinition>& catalog,
                                      const QSet<QString>& visibleCodes, const ChartIndicatorOptions& options,
                                      const ColourResolver& colours = {});

// The indicators are locked for the plan when the catalog was refused, or is empty while the
// user's entitlements lack the `indicators` feature.
bool indicatorsLocked(bool catalogRefused, bool catalogEmpty, bool indicatorsGranted);

} // namespace talvo::indicators
