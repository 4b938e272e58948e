/*
 * Reads and writes the chart settings JSON and decides indicator visibility per time frame.
 * normalizeChartSettings() starts from a default ChartSettings and takes each key only when its
 * JSON type and range fit, so a bad or missing value keeps its default field by field.
 * chartSettingsToJson() writes every field back. Visibility is stored only as exceptions in
 * `shown`: isVisible() uses an entry when there is one and otherwise asks defaultVisible(), and
 * withVisibility() drops any entry that agrees with the default. changedFields() compares two
 * settings through their JSON form.
 */
#include "ui/indicators/ChartSettings.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace talvo::indicators {

namespace {

using market::TimeFrame;

// A missing key, or one of another type such as the string "true", keeps the fallback.
bool boolOr(const QJsonObject& object, const char* key, bool fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : fallback;
}

std::optional<FutureBand> futureBandFrom(const QJsonValue& value)
{
    // Only the string "auto" and the numbers 10, 25 and 40 are accepted. The string "25" or the
    // number 20 gives no value, which the caller turns into Auto.
    if (value.isString() && value.toString() == QStringLiteral("auto"))
        return FutureBand::Auto;
    if (!value.isDouble())
        return std::nullopt;
    const double percent = value.toDouble();
    if (percent == 10)
        return FutureBand::P10;
    if (percent == 25)
        return FutureBand::P25;
    if (percent == 40)
        return FutureBand::P40;
    return std::nullopt;
}

QJsonValue futureBandJson(FutureBand band)
{
    switch (band) {
    case FutureBand::Auto: return QStringLiteral("auto");
    case FutureBand::P10: return 10;
    case FutureBand::P25: return 25;
    case FutureBand::P40: return 40;
    }
    // Reached only for a value outside the enumeration.
    return QStringLiteral("auto");
}

bool isWholeNumber(const QJsonValue& value)
{
    // 3.0 passes; 3.5, NaN and infinity do not.
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() == std::floor(value.toDouble());
}

using TfList = std::initializer_list<TimeFrame>;
constexpr TimeFrame M1 = TimeFrame::M1, M5 = TimeFrame::M5, M15 = TimeFrame::M15, M30 = TimeFrame::M30,
                    H1 = TimeFrame::H1, H4 = TimeFrame::H4, H12 = TimeFrame::H12, D1 = TimeFrame::D1;

// The time frames an indicator shows on by default, by type family and number; none: everywhere.
std::optional<QList<TimeFrame>> defaultFrames(const QString& type, int number)
{
    const auto list = [](TfList frames) { return std::optional<QList<TimeFrame>>(QList<TimeFrame>(frames)); };
    if (type == u"DEMA" || type == u"FDEMA" || type == u"MFRACTAL") {
        switch (number) {
        case 1: return list({M1, M5, M15, M30, H1});
        case 2: return list({M1, M5, M15, M30, H1, H4});
        case 3: return list({M5, M15, M30, H1, H4, H12, D1});
        case 4: return list({H1, H4, H12, D1});
        default: return std::nullopt;
        }
    }
    if (type == u"NWE" || type == u"FCHAN") {
        if (number == 15)
            return list({M1, M5, M15, M30});
        if (number == 60)
            return list({M5, M15, M30, H1, H4, H12, D1});
        // 1440 is listed only for FCHAN, so an NWE with number 1440 shows on every frame.
        if (number == 1440 && type == u"FCHAN")
            return list({M15, M30, H1, H4, H12, D1});
        return std::nullopt;
    }
    if (type == u"ZIVIZ") {
        if (number == 15)
            return list({M1, M5, M15, M30});
        if (number == 60)
            return list({M5, M15, M30, H1, H4});
        return std::nullopt;
    }
    if (type == u"HULL" || type == u"FRACTAL" || type == u"HFRACTAL") {
        switch (number) {
        case 5: return list({M1, M5, M15});
        case 15: return list({M1, M5, M15, M30});
        case 60: return list({M1, M5, M15, M30, H1});
        case 240: return list({M5, M15, M30, H1, H4, H12});
        case 1440: return list({M15, M30, H1, H4, H12, D1});
        default: return std::nullopt;
        }
    }
    if (type == u"ATR" && number == 5)
        return list({M1, M5, M15, M30});
    // Any other type or number has no list, and the indicator shows on every frame.
    return std::nullopt;
}

} // namespace

QString futureBandId(FutureBand band)
{
    const QJsonValue json = futureBandJson(band);
    // P25 gives "25" and Auto gives "auto".
    return json.isString() ? json.toString() : QString::number(json.toInt());
}

ChartSettings normalizeChartSettings(const QJsonValue& value)
{
    ChartSettings settings;
    // A non-object, null included, gives all defaults.
    if (!value.isObject())
        return settings;
    const QJsonObject object = value.toObject();

    const QJsonObject shown = object.value("shown").toObject();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        // Non-boolean entries are dropped, so every stored visibility is a real true or false.
        if (it.value().isBool())
            settings.shown.insert(it.key(), it.value().toBool());
    }
    settings.mfCurve = boolOr(object, "mfCurve", settings.mfCurve);
    settings.showFuture = boolOr(object, "showFuture", settings.showFuture);
    settings.futureBand = futureBandFrom(object.value("futureBand")).value_or(FutureBand::Auto);
    const QJsonValue fan = object.value("fan");
    // fan must be a whole number from 0 to 5; 2.5 or 6 keeps the default.
    if (isWholeNumber(fan) && fan.toDouble() >= 0 && fan.toDouble() <= 5)
        settings.fan = fan.toInt();
    settings.heatmap = boolOr(object, "heatmap", settings.heatmap);
    const QJsonValue threshold = object.value("heatThreshold");
    // Values outside 0 to 0.9 keep the default and are not clamped, unlike heatOpacity below.
    if (threshold.isDouble() && threshold.toDouble() >= 0 && threshold.toDouble() <= 0.9)
        settings.heatThreshold = threshold.toDouble();
    const QJsonValue opacity = object.value("heatOpacity");
    if (opacity.isDouble() && std::isfinite(opacity.toDouble())) {
        // The value is snapped to steps of 0.05 first. 0.33 gives 6.6, rounded to 7, so 0.35. 1.4
        // clamps to 1.0 and 0.1 clamps to 0.2.
        const double stepped = std::round(opacity.toDouble() / 0.05) * 0.05;
        // Rounded to two decimals so 0.35 is stored as 0.35, not 0.35000000000000003.
        settings.heatOpacity = std::round(std::clamp(stepped, 0.2, 1.0) * 100.0) / 100.0;
    }
    const QJsonValue layout = object.value("oscLayout");
    // Only a string reaches oscLayoutFromId(); any other type keeps the default layout.
    if (layout.isString())
        settings.oscLayout = oscLayoutFromId(layout.toString());
    settings.oscGuides = boolOr(object, "oscGuides", settings.oscGuides);
    for (const QJsonValue& pane : object.value("oscCollapsed").toArray()) {
        if (pane.isString())
            settings.oscCollapsed << pane.toString();
    }
    settings.valueLabels = boolOr(object, "valueLabels", settings.valueLabels);
    settings.withdrawn = boolOr(object, "withdrawn", settings.withdrawn);
    settings.focus = boolOr(object, "focus", settings.focus);
    settings.boldLines = boolOr(object, "boldLines", settings.boldLines);
    // The value goes to normalizeForwardPrefs() whatever its JSON type.
    settings.forward = normalizeForwardPrefs(object.value("forward"));
    return settings;
}

QJsonObject chartSettingsToJson(const ChartSettings& settings)
{
    QJsonObject shown;
    for (auto it = settings.shown.cbegin(); it != settings.shown.cend(); ++it)
        shown.insert(it.key(), it.value());
    // Every field is written, defaults included. "v" is written but never read by
    // normalizeChartSettings().
    return QJsonObject{
        {"v", 1},
        {"shown", shown},
        {"mfCurve", settings.mfCurve},
        {"showFuture", settings.showFuture},
        {"futureBand", futureBandJson(settings.futureBand)},
        {"fan", settings.fan},
        {"heatmap", settings.heatmap},
        {"heatThreshold", settings.heatThreshold},
        {"heatOpacity", settings.heatOpacity},
        {"oscLayout", oscLayoutId(settings.oscLayout)},
        {"oscGuides", settings.oscGuides},
        {"oscCollapsed", QJsonArray::fromStringList(settings.oscCollapsed)},
        {"valueLabels", settings.valueLabels},
        {"withdrawn", settings.withdrawn},
        {"focus", settings.focus},
        {"boldLines", settings.boldLines},
        {"forward", forwardPrefsToJson(settings.forward)},
    };
}

bool defaultVisible(const QString& code, TimeFrame tf)
{
    // The type is everything before the first "-"; a code without "-" is its own type.
    const QString type = code.section(u'-', 0, 0);
    if (type == u"FREQ")
        return false;
    static const QRegularExpression leading(QStringLiteral(R"(^[A-Z0-9]+-(\d+))"));
    static const QRegularExpression minutes(QStringLiteral(R"(-(\d+)min$)"));
    const bool byLevel = type == u"DEMA" || type == u"FDEMA" || type == u"MFRACTAL";
    // DEMA, FDEMA and MFRACTAL codes are read by the number right after the type, so DEMA-3 gives
    // 3. Others are read by a trailing "-<n>min", so ATR14-5min gives 5. A code matching neither
    // pattern shows on every frame.
    const QRegularExpressionMatch match = (byLevel ? leading : minutes).match(code);
    if (!match.hasMatch())
        return true;
    // ATR14-5min: the type is the letters before the period digits.
    static const QRegularExpression letters(QStringLiteral("^[A-Z]+"));
    // ATR14 gives ATR, so the period digits don't change the family. A type starting with a digit
    // gives an empty family, which has no list.
    const QString family = letters.match(type).captured(0);
    const std::optional<QList<TimeFrame>> frames = defaultFrames(family, match.captured(1).toInt());
    // ZIVIZ with 60 on D1 is false, because its list ends at H4.
    return !frames || frames->contains(tf);
}

bool isVisible(const ChartSettings& settings, const QString& code, TimeFrame tf)
{
    const auto entry = settings.shown.constFind(code);
    return entry != settings.shown.cend() ? *entry : defaultVisible(code, tf);
}

ChartSettings withVisibility(ChartSettings settings, const QStringList& codes, bool visible, TimeFrame tf)
{
    for (const QString& code : codes) {
        // An entry that matches the default for `tf` is removed rather than stored. `shown` then
        // holds only exceptions, and on other frames the frame-dependent default applies again.
        if (visible == defaultVisible(code, tf))
            settings.shown.remove(code);
        else
            settings.shown.insert(code, visible);
    }
    return settings;
}

const QList<ComparedField>& comparedFields()
{
    // Each pair is a JSON key written by chartSettingsToJson() plus a second string;
    // changedFields() reads only the key. "shown" and "v" are not listed, so visibility changes
    // are never reported.
    static const QList<ComparedField> fields{
        {"mfCurve", "panel.mfCurve"},
        {"showFuture", "panel.showFuture"},
        {"futureBand", "panel.futureBand"},
        {"fan", "panel.fanDepth"},
        {"forward", "fwd.lines"},
        {"oscLayout", "panel.oscLayout"},
        {"oscGuides", "panel.oscGuides"},
        {"oscCollapsed", "chartSettings.collapsed"},
        {"valueLabels", "panel.valueLabels"},
        {"withdrawn", "panel.withdrawn"},
        {"focus", "panel.focus"},
        {"boldLines", "panel.boldLines"},
        {"heatmap", "panel.showHeatmap"},
        {"heatThreshold", "panel.heatThreshold"},
        {"heatOpacity", "panel.heatOpacity"},
    };
    return fields;
}

QStringList changedFields(const ChartSettings& a, const ChartSettings& b)
{
    // Fields are compared as serialized, so values that serialize equal count as unchanged. The
    // result follows the order of comparedFields().
    const QJsonObject left = chartSettingsToJson(a);
    const QJsonObject right = chartSettingsToJson(b);
    QStringList changed;
    for (const ComparedField& field : comparedFields()) {
        if (left.value(field.field) != right.value(field.field))
            changed << field.field;
    }
    return changed;
}

} // namespace talvo::indicators
