// Market calendar answers: the closures as read.

#include "fuzz/FuzzInput.h"
#include "ui/market/CandleConversion.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    market::closuresFromJson(fuzz::jsonOf(fuzz::bytesOf(data, size)));
    return 0;
}
