#pragma once
// Colour schemes per user and theme: `next` (theme colours, else the indicator's own colour,
// else the palette), `classic` (the older system's fixed colours) and `custom` (the user's own
// copy). Resolution of a code's line and band colours and of the five heat stops, and the edits.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace talvo::market {
struct IndicatorDefinition;
}

namespace talvo::indicators {

enum class Scheme { Next, Classic, Custom };
QString schemeId(Scheme scheme);
Scheme schemeFromId(const QString& id); // unknown: Next

// "#" and six hexadecimal digits, lower-cased; none otherwise.
std::optional<QString> validColour(const QJsonValue& value);

struct LineColours final {
    QString line;
    std::optional<QString> upper;
    std::optional<QString> lower;
    friend bool operator==(const LineColours&, const LineColours&) = default;
};

struct CustomColours final {
    Scheme base = Scheme::Next; // Next or Classic
    QMap<QString, LineColours> lines;
    std::optional<QList<QString>> heat;
    friend bool operator==(const CustomColours&, const CustomColours&) = default;
};

struct ThemeRecord final {
    Scheme scheme = Scheme::Next;
    std::optional<CustomColours> custom;
    friend bool operator==(const ThemeRecord&, const ThemeRecord&) = default;
};

struct ColourSettings final {
    ThemeRecord dark;
    ThemeRecord light;
    ThemeRecord& theme(bool dark) { return dark ? this->dark : light; }
    const ThemeRecord& theme(bool dark) const { return dark ? this->dark : light; }
    friend bool operator==(const ColourSettings&, const ColourSettings&) = default;
};

// The administrators' defaults of one theme.
struct ThemeColoursEntry final {
    QMap<QString, LineColours> lines;
    std::optional<QList<QString>> heat;
    int version = 1;
    std::optional<qint64> updatedAtMs;
    friend bool operator==(const ThemeColoursEntry&, const ThemeColoursEntry&) = default;
};

// The inputs of a resolution for one theme.
struct Palette final {
    bool dark = true;
    std::array<QString, 16> series;
    std::array<QString, 5> heat;
    QString fallback;
    std::optional<ThemeColoursEntry> defaults;
};

ColourSettings normalizeColourSettings(const QJsonValue& value);
QJsonObject colourSettingsToJson(const ColourSettings& settings);
// Custom lines and heat as in a custom copy or a theme-colours entry (`lines`, `heat`).
void readColourLines(const QJsonObject& object, QMap<QString, LineColours>& lines, std::optional<QList<QString>>& heat);
QJsonObject colourLinesToJson(const QMap<QString, LineColours>& lines, const std::optional<QList<QString>>& heat);
// An entry of /theme-colors; none when missing or its version is not an integer ≥ 1.
std::optional<ThemeColoursEntry> themeColoursEntryFromJson(const QJsonValue& value);
QJsonValue themeColoursEntryToJson(const std::optional<ThemeColoursEntry>& entry);

bool isChannelType(const QString& type);
// The key of a code in the classic table ("FCHAN-15min" → "NWE-15min").
QString classicKey(const QString& code, const QString& type);

LineColours nextColours(const market::IndicatorDefinition& definition, const Palette& palette);
LineColours classicColours(const market::IndicatorDefinition& definition, const Palette& palette);
LineColours codeColours(const market::IndicatorDefinition& definition, const Palette& palette,
                        const ThemeRecord& record);
std::array<QString, 5> heatStops(const Palette& palette, const ThemeRecord& record);

CustomColours customCopy(Scheme base, const std::vector<market::IndicatorDefinition>& catalog, const Palette& palette);
// Edits of one theme's record; each returns the new settings.
ColourSettings chooseScheme(ColourSettings settings, bool dark, const QString& scheme,
                            const std::vector<market::IndicatorDefinition>& catalog, const Palette& palette);
ColourSettings restartCustom(ColourSettings settings, bool dark, Scheme base,
                             const std::vector<market::IndicatorDefinition>& catalog, const Palette& palette);
ColourSettings changeColour(ColourSettings settings, bool dark, const market::IndicatorDefinition& definition,
                            const QString& part, const QString& colour, const Palette& palette);
ColourSettings changeHeatStop(ColourSettings settings, bool dark, int index, const QString& colour,
                              const Palette& palette);

} // namespace talvo::indicators
