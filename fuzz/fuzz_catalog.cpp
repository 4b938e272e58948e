// The instrument list (/instruments) and the indicator catalog: the conversions, and the catalog
// in its display order with one chart record per definition.

#include "fuzz/FuzzInput.h"
#include "ui/indicators/ChartIndicators.h"
#include "ui/market/Instrument.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonValue answer = fuzz::jsonOf(fuzz::bytesOf(data, size));
    market::instrumentsFromJson(answer);
    const std::optional<std::vector<market::IndicatorDefinition>> catalog = market::indicatorCatalogFromJson(answer);
    if (!catalog)
        return 0;
    const std::vector<market::IndicatorDefinition> sorted = indicators::sortedCatalog(*catalog);
    QSet<QString> visible;
    for (const market::IndicatorDefinition& definition : sorted)
        visible.insert(definition.code);
    indicators::chartIndicators(sorted, visible, indicators::ChartIndicatorOptions{});
    return 0;
}
