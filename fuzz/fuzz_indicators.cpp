// Indicator answers (/indicators): the conversion of lines, bands, fans, signals, marks and
// forward lines, and the drawing order of the marks.

#include "fuzz/FuzzInput.h"
#include "ui/market/IndicatorConversion.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::optional<market::IndicatorBatch> batch = market::indicatorBatchFromBody(fuzz::bytesOf(data, size));
    if (!batch)
        return 0;
    for (auto& [code, series] : batch->codes)
        market::sortMarks(series.marks);
    return 0;
}
