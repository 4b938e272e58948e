// Order-book heatmap answers (/orderbook/heatmap): the grid as read, each column trimmed to its
// rows, and the layer the chart draws.

#include "fuzz/FuzzInput.h"
#include "ui/market/CandleConversion.h"
#include "ui/market/HeatLayer.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<market::HeatmapAnswer> answer = market::heatmapFromBody(fuzz::bytesOf(data, size));
    if (!answer)
        return 0;
    market::HeatColumnCache cache;
    for (const qint64 t : answer->t)
        cache.columns[t] = market::heatColumnFrom(*answer, t, t);
    market::heatLayerOf(cache);
    return 0;
}
