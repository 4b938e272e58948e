/*
 * Resolves the line, band and heat colours that an indicator shows under one theme's scheme, and
 * reads and writes the stored settings and the administrators' entries as JSON, passing every
 * colour through validColour. codeColours dispatches on the record's scheme. Next goes through
 * nextColours: administrator defaults, then the definition's own colour, then a palette slot, then
 * the fallback. Classic looks up a fixed table by classicKey and falls back to Next. Custom lays
 * the user's copy over its base. The edit functions take the settings by value, change one theme's
 * record and return the result.
 */
#include "ui/indicators/ColourSchemes.h"

#include "ui/indicators/CodeRules.h"
#include "ui/indicators/IndicatorTypes.h"
#include "ui/market/Instrument.h"
#include "ui/market/JsonRead.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace talvo::indicators {

namespace {

// Built once as a function-local static and keyed by classicKey's output; only the NWE keys carry
// upper and lower band colours, every other entry leaves the bands unset.
const QHash<QString, LineColours>& classicTable()
{
    static const QHash<QString, LineColours> table{
        {"DEMA-1a", {"#1a6222", {}, {}}},
        {"DEMA-1b", {"#801a22", {}, {}}},
        {"DEMA-2a", {"#2b53ff", {}, {}}},
        {"DEMA-2b", {"#6a2aff", {}, {}}},
        {"DEMA-3a", {"#ffffff", {}, {}}},
        {"DEMA-3b", {"#f57c00", {}, {}}},
        {"DEMA-4a", {"#1a2f8c", {}, {}}},
        {"DEMA-4b", {"#5e0a0e", {}, {}}},
        {"NWE-15min", {"#9e9e9e", "#e04e56", "#00a2db"}},
        {"NWE-60min", {"#9e9e9e", "#ff2b2b", "#00ff0d"}},
        {"NWE-1440min", {"#9e9e9e", "#ff8a65", "#64ffda"}},
        {"ZIVIZ-15min", {"#43a047", {}, {}}},
        {"ZIVIZ-60min", {"#9ccc65", {}, {}}},
        {"FREQ-5min", {"#ff5804", {}, {}}},
        {"FREQ-15min", {"#fbec3b", {}, {}}},
        {"FREQ-60min", {"#4eb453", {}, {}}},
        {"FREQ-240min", {"#2197f5", {}, {}}},
        {"FREQ-1440min", {"#9c26e7", {}, {}}},
        {"HULL-5min", {"#ff2b2b", {}, {}}},
        {"HULL-15min", {"#fbec3b", {}, {}}},
        {"HULL-60min", {"#4eb453", {}, {}}},
        {"HULL-240min", {"#2197f5", {}, {}}},
        {"HULL-1440min", {"#9c26e7", {}, {}}},
        {"ATR", {"#9e9e9e", {}, {}}},
    };
    return table;
}

// One non-string or malformed item rejects the whole list; an empty array gives an empty list
// rather than none, and the length is checked only later by fiveStops.
std::optional<QList<QString>> validHeat(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QString> colours;
    for (const QJsonValue& item : value.toArray()) {
        const std::optional<QString> colour = validColour(item);
        if (!colour)
            return std::nullopt;
        colours << *colour;
    }
    return colours;
}

// Heat lists of any other length stay in the settings but are skipped by heatStops.
bool fiveStops(const std::optional<QList<QString>>& heat)
{
    return heat && heat->size() == 5;
}

// Precondition: the list has exactly five entries, as fiveStops checks before each call.
std::array<QString, 5> asStops(const QList<QString>& heat)
{
    return {heat[0], heat[1], heat[2], heat[3], heat[4]};
}

// A missing or unknown scheme becomes Next, and a custom base other than "classic" becomes Next,
// so a copy's base is never Custom; a non-object "custom" leaves no copy.
ThemeRecord normalizeTheme(const QJsonValue& value)
{
    ThemeRecord record;
    const QJsonObject object = value.toObject();
    const QString scheme = object.value("scheme").toString();
    record.scheme = scheme == u"classic" ? Scheme::Classic : scheme == u"custom" ? Scheme::Custom : Scheme::Next;
    if (object.value("custom").isObject()) {
        const QJsonObject custom = object.value("custom").toObject();
        CustomColours copy;
        copy.base = custom.value("base").toString() == u"classic" ? Scheme::Classic : Scheme::Next;
        readColourLines(custom, copy.lines, copy.heat);
        record.custom = copy;
    }
    return record;
}

// An absent copy is written as an explicit null, which normalizeTheme reads back as no copy.
QJsonObject themeToJson(const ThemeRecord& record)
{
    QJsonObject object{{"scheme", schemeId(record.scheme)}};
    if (record.custom) {
        QJsonObject custom = colourLinesToJson(record.custom->lines, record.custom->heat);
        custom.insert("base", schemeId(record.custom->base));
        object.insert("custom", custom);
    } else {
        object.insert("custom", QJsonValue::Null);
    }
    return object;
}

} // namespace

QString schemeId(Scheme scheme)
{
    switch (scheme) {
    case Scheme::Next: return QStringLiteral("next");
    case Scheme::Classic: return QStringLiteral("classic");
    case Scheme::Custom: return QStringLiteral("custom");
    }
    // Reached only for a value outside the three enumerators.
    return QStringLiteral("next");
}

Scheme schemeFromId(const QString& id)
{
    if (id == u"classic")
        return Scheme::Classic;
    if (id == u"custom")
        return Scheme::Custom;
    return Scheme::Next;
}

std::optional<QString> validColour(const QJsonValue& value)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    if (!value.isString() || !hex.match(value.toString()).hasMatch())
        return std::nullopt;
    // Lower-casing makes "#ABCDEF" and "#abcdef" equal, so the defaulted == comparisons of the
    // colour structs treat them as one colour.
    return value.toString().toLower();
}

// Adds to `lines` without clearing it; an entry whose line colour is invalid is skipped whole,
// while an invalid upper or lower only becomes none. `heat` is always overwritten, with none when
// missing or malformed.
void readColourLines(const QJsonObject& object, QMap<QString, LineColours>& lines, std::optional<QList<QString>>& heat)
{
    const QJsonObject source = object.value("lines").toObject();
    for (auto it = source.begin(); it != source.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const std::optional<QString> line = validColour(entry.value("line"));
        if (!line)
            continue;
        lines.insert(it.key(),
                     LineColours{*line, validColour(entry.value("upper")), validColour(entry.value("lower"))});
    }
    heat = validHeat(object.value("heat"));
}

// Unset bands are left out of each entry and missing heat is written as null, the shapes
// readColourLines accepts back.
QJsonObject colourLinesToJson(const QMap<QString, LineColours>& lines, const std::optional<QList<QString>>& heat)
{
    QJsonObject out;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        QJsonObject entry{{"line", it->line}};
        if (it->upper)
            entry.insert("upper", *it->upper);
        if (it->lower)
            entry.insert("lower", *it->lower);
        out.insert(it.key(), entry);
    }
    return QJsonObject{{"lines", out},
                       {"heat", heat ? QJsonValue(QJsonArray::fromStringList(*heat)) : QJsonValue::Null}};
}

// A non-object value gives the defaults: both themes on Next with no custom copy.
ColourSettings normalizeColourSettings(const QJsonValue& value)
{
    ColourSettings settings;
    if (!value.isObject())
        return settings;
    settings.dark = normalizeTheme(value.toObject().value("dark"));
    settings.light = normalizeTheme(value.toObject().value("light"));
    return settings;
}

QJsonObject colourSettingsToJson(const ColourSettings& settings)
{
    return QJsonObject{{"dark", themeToJson(settings.dark)}, {"light", themeToJson(settings.light)}};
}

std::optional<ThemeColoursEntry> themeColoursEntryFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue version = object.value("version");
    const double number = version.toDouble();
    // The version must be a JSON number that is an integer from 1 to INT_MAX: 0, 2.5 and the
    // string "3" each reject the entry, as does a non-object value, whose version is undefined.
    if (!version.isDouble() || number < 1 || number != std::floor(number) || number > std::numeric_limits<int>::max())
        return std::nullopt;
    ThemeColoursEntry entry;
    entry.version = static_cast<int>(number);
    readColourLines(object.value("colors").toObject(), entry.lines, entry.heat);
    entry.updatedAtMs = market::json::epochMs(object.value("updated_at"));
    return entry;
}

QJsonValue themeColoursEntryToJson(const std::optional<ThemeColoursEntry>& entry)
{
    if (!entry)
        return QJsonValue::Null;
    QJsonObject object{{"colors", colourLinesToJson(entry->lines, entry->heat)}, {"version", entry->version}};
    object.insert("updated_at",
                  entry->updatedAtMs ? QJsonValue(static_cast<double>(*entry->updatedAtMs)) : QJsonValue::Null);
    return object;
}

bool isChannelType(const QString& type)
{
    return typeTraits(type).channel;
}

// Maps a code to the table's naming via its suffix: an FCHAN code with suffix 15 gives
// "NWE-15min", an MFRACTAL with suffix "2" gives "ZIVIZ-60min" and any other suffix "ZIVIZ-15min".
// Other types return the code unchanged, so it matches only if it is already a table key.
QString classicKey(const QString& code, const QString& type)
{
    const QString kind = normalizedType(type);
    const QString suffix = codeSuffix(code);
    if (kind == u"FDEMA")
        return QStringLiteral("DEMA-") + suffix;
    if (kind == u"FCHAN")
        return QStringLiteral("NWE-") + suffix + QStringLiteral("min");
    if (kind == u"MFRACTAL")
        return suffix == u"2" ? QStringLiteral("ZIVIZ-60min") : QStringLiteral("ZIVIZ-15min");
    if (kind == u"FRACTAL")
        return QStringLiteral("FREQ-") + suffix + QStringLiteral("min");
    if (kind == u"HFRACTAL")
        return QStringLiteral("HULL-") + suffix + QStringLiteral("min");
    if (kind == u"ATR")
        return QStringLiteral("ATR");
    return code;
}

// The line comes from the first source present: this code's entry in the administrators' defaults,
// the definition's own colour for the palette's theme, series[slot - 1] for a slot from 1 to 16
// whose colour is not empty, then the fallback. Slot 3, for instance, reads series[2]. An absent
// own colour becomes an empty string, which validColour rejects.
LineColours nextColours(const market::IndicatorDefinition& definition, const Palette& palette)
{
    LineColours colours;
    const bool channel = isChannelType(definition.type);
    const std::optional<LineColours> themed =
        palette.defaults && palette.defaults->lines.contains(definition.code)
            ? std::optional<LineColours>(palette.defaults->lines.value(definition.code))
            : std::nullopt;
    const std::optional<QString> own = validColour(QJsonValue(
        palette.dark ? definition.colourDark.value_or(QString()) : definition.colourLight.value_or(QString())));
    const int slot = paletteSlot(definition.code, definition.type);
    if (themed)
        colours.line = themed->line;
    else if (own)
        colours.line = *own;
    else if (slot >= 1 && slot <= 16 && !palette.series[slot - 1].isEmpty())
        colours.line = palette.series[slot - 1];
    else
        colours.line = palette.fallback;
    // Bands come only from the administrators' defaults, and only for channel types; the own
    // colour and the palette give none.
    if (channel && themed) {
        colours.upper = themed->upper;
        colours.lower = themed->lower;
    }
    return colours;
}

LineColours classicColours(const market::IndicatorDefinition& definition, const Palette& palette)
{
    // A key missing from the table falls back to the Next resolution.
    const auto found = classicTable().constFind(classicKey(definition.code, definition.type));
    if (found == classicTable().cend())
        return nextColours(definition, palette);
    // White lines of the classic table would vanish on the light theme.
    if (!palette.dark && found->line == u"#ffffff")
        return LineColours{QStringLiteral("#3a3a3a"), found->upper, found->lower};
    return *found;
}

// A Custom record without a copy behaves as an empty Next-based copy. A user entry always replaces
// the line, but replaces a band only when that band is set, so an unset band keeps the base's
// band.
LineColours codeColours(const market::IndicatorDefinition& definition, const Palette& palette,
                        const ThemeRecord& record)
{
    if (record.scheme == Scheme::Next)
        return nextColours(definition, palette);
    if (record.scheme == Scheme::Classic)
        return classicColours(definition, palette);
    const CustomColours copy = record.custom.value_or(CustomColours{});
    LineColours colours =
        copy.base == Scheme::Classic ? classicColours(definition, palette) : nextColours(definition, palette);
    const auto own = copy.lines.constFind(definition.code);
    if (own != copy.lines.cend()) {
        colours.line = own->line;
        if (isChannelType(definition.type)) {
            if (own->upper)
                colours.upper = own->upper;
            if (own->lower)
                colours.lower = own->lower;
        }
    }
    // Whatever the base returned, only channel types keep bands.
    if (!isChannelType(definition.type)) {
        colours.upper.reset();
        colours.lower.reset();
    }
    return colours;
}

// The user's heat is used only while the scheme is Custom and the list has five stops, then the
// administrators' five stops, then the palette's; a four-stop list at either level is passed over.
std::array<QString, 5> heatStops(const Palette& palette, const ThemeRecord& record)
{
    if (record.scheme == Scheme::Custom && record.custom && fiveStops(record.custom->heat))
        return asStops(*record.custom->heat);
    if (palette.defaults && fiveStops(palette.defaults->heat))
        return asStops(*palette.defaults->heat);
    return palette.heat;
}

// Snapshots the base scheme's resolved colours for every catalog code, so switching to Custom
// first looks the same as the base. A later definition with a repeated code overwrites the earlier
// one.
CustomColours customCopy(Scheme base, const std::vector<market::IndicatorDefinition>& catalog, const Palette& palette)
{
    CustomColours copy;
    copy.base = base == Scheme::Classic ? Scheme::Classic : Scheme::Next;
    const ThemeRecord baseRecord{copy.base, std::nullopt};
    for (const market::IndicatorDefinition& definition : catalog) {
        LineColours colours = codeColours(definition, palette, baseRecord);
        // Unset channel bands are filled with the line colour, so every channel entry in the copy
        // has explicit bands.
        if (isChannelType(definition.type)) {
            colours.upper = colours.upper.value_or(colours.line);
            colours.lower = colours.lower.value_or(colours.line);
        }
        copy.lines.insert(definition.code, colours);
    }
    // A default record (Next, no copy) is passed so the stops come from the administrators'
    // defaults or the palette, never from an older custom heat.
    const std::array<QString, 5> stops = heatStops(palette, ThemeRecord{});
    copy.heat = QList<QString>(stops.begin(), stops.end());
    return copy;
}

// A copy is made only when switching to Custom with none held, based on the scheme being left (a
// Custom record without a copy counts as Next). An existing copy survives switching away, so
// returning to Custom restores earlier edits.
ColourSettings chooseScheme(ColourSettings settings, bool dark, const QString& scheme,
                            const std::vector<market::IndicatorDefinition>& catalog, const Palette& palette)
{
    ThemeRecord& record = settings.theme(dark);
    const Scheme chosen = schemeFromId(scheme);
    if (chosen == Scheme::Custom && !record.custom)
        record.custom = customCopy(record.scheme == Scheme::Classic ? Scheme::Classic : Scheme::Next, catalog, palette);
    record.scheme = chosen;
    return settings;
}

// Unlike chooseScheme, this always replaces any existing copy, discarding its edits.
ColourSettings restartCustom(ColourSettings settings, bool dark, Scheme base,
                             const std::vector<market::IndicatorDefinition>& catalog, const Palette& palette)
{
    ThemeRecord& record = settings.theme(dark);
    record.scheme = Scheme::Custom;
    record.custom = customCopy(base, catalog, palette);
    return settings;
}

// An invalid colour returns the settings unchanged; the scheme is not changed, so the edit shows
// only once the theme is on Custom. Example: a first edit of "upper" for a channel code with no
// entry stores the currently resolved line, the new upper and no lower, so codeColours still takes
// lower from the base.
ColourSettings changeColour(ColourSettings settings, bool dark, const market::IndicatorDefinition& definition,
                            const QString& part, const QString& colour, const Palette& palette)
{
    const std::optional<QString> valid = validColour(QJsonValue(colour));
    if (!valid)
        return settings;
    ThemeRecord& record = settings.theme(dark);
    const LineColours current = codeColours(definition, palette, record);
    CustomColours copy = record.custom.value_or(CustomColours{});
    const std::optional<LineColours> existing =
        copy.lines.contains(definition.code) ? std::optional(copy.lines.value(definition.code)) : std::nullopt;
    LineColours next;
    next.line = part == u"line" ? *valid : existing ? existing->line : current.line;
    // Non-channel types never store bands, and an unknown part only re-stores the current line and
    // bands.
    if (isChannelType(definition.type)) {
        next.upper = part == u"upper" ? valid : existing ? existing->upper : std::nullopt;
        next.lower = part == u"lower" ? valid : existing ? existing->lower : std::nullopt;
    }
    copy.lines.insert(definition.code, next);
    record.custom = copy;
    return settings;
}

// Stops outside 0–4 and invalid colours are ignored.
ColourSettings changeHeatStop(ColourSettings settings, bool dark, int index, const QString& colour,
                              const Palette& palette)
{
    const std::optional<QString> valid = validColour(QJsonValue(colour));
    if (!valid || index < 0 || index > 4)
        return settings;
    ThemeRecord& record = settings.theme(dark);
    // Starting from the resolved stops fixes the other four at whatever now shows; if they came
    // from the administrators' defaults, later default changes no longer reach them.
    const std::array<QString, 5> stops = heatStops(palette, record);
    QList<QString> heat(stops.begin(), stops.end());
    heat[index] = *valid;
    CustomColours copy = record.custom.value_or(CustomColours{});
    copy.heat = heat;
    record.custom = copy;
    return settings;
}

} // namespace talvo::indicators
