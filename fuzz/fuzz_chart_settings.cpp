// Chart settings rows (/me/chart-settings) and the settings inside them: read field by field,
// and normalised settings read back unchanged from what they write.

#include "fuzz/FuzzInput.h"
#include "ui/indicators/ChartSettings.h"
#include "ui/indicators/ChartSettingsStore.h"

#include <cstdlib>

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonValue answer = fuzz::jsonOf(fuzz::bytesOf(data, size));
    int version = 0;
    indicators::settingsRowFromJson(answer, &version);
    const indicators::ChartSettings settings = indicators::normalizeChartSettings(answer);
    const indicators::ChartSettings again =
        indicators::normalizeChartSettings(indicators::chartSettingsToJson(settings));
    if (!(again == settings))
        std::abort(); // a setting that changes each time it is saved and read
    return 0;
}
