// Candle answers (/candles, /candles/live): the conversion, and the forming bar a live minute
// makes over the batch's newest bar on every time frame.

#include "fuzz/FuzzInput.h"
#include "ui/market/CandleConversion.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const std::optional<market::CandleBatch> batch = market::candleBatchFromBody(bytes);
    const std::optional<market::LiveMinute> live = market::liveMinuteFromJson(fuzz::jsonOf(bytes));
    if (!live)
        return 0;
    std::optional<market::Bar> last;
    double lastVolume = 0;
    if (batch && !batch->bars.empty()) {
        last = batch->bars.back();
        lastVolume = batch->volume.empty() ? 0 : batch->volume.back().value;
    }
    for (const market::TimeFrame tf : market::kTimeFrames)
        market::formingBar(last, lastVolume, *live, tf, batch ? batch->asOf : live->tMs);
    return 0;
}
