// Colour settings (/me/colors) and the administrators' theme colours: read field by field, and
// read back unchanged from what they write.

#include "fuzz/FuzzInput.h"
#include "ui/indicators/ColourSchemes.h"

#include <QJsonObject>

#include <cstdlib>

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonValue answer = fuzz::jsonOf(fuzz::bytesOf(data, size));
    const indicators::ColourSettings colours = indicators::normalizeColourSettings(answer);
    if (!(indicators::normalizeColourSettings(indicators::colourSettingsToJson(colours)) == colours))
        std::abort(); // colours that change each time they are saved and read
    const std::optional<indicators::ThemeColoursEntry> entry = indicators::themeColoursEntryFromJson(answer);
    if (entry && !(indicators::themeColoursEntryFromJson(indicators::themeColoursEntryToJson(entry)) == entry))
        std::abort();
    return 0;
}
