/*
 * Converts Qt JSON values into Instrument and IndicatorDefinition records. Each converter rejects
 * an element only when it is not an object or lacks its key field. Out-of-range optional fields
 * are dropped or left at their defaults instead. listFromJson runs one converter over an array,
 * keeping order and skipping the elements it rejects.
 */
#include "ui/market/Instrument.h"

#include "ui/market/JsonRead.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace talvo::market {

namespace {

QString textOr(const QJsonObject& object, const char* key)
{
    // A missing member, or one json::text gives nothing for, becomes an empty string.
    return json::text(object.value(QLatin1String(key))).value_or(QString());
}

std::optional<QString> hexColour(const QJsonValue& value)
{
    // Anchored, so exactly '#' and six hex digits: "#abc" and "#AABBCCDD" are both rejected. Being
    // static, it is compiled once.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const auto colour = json::text(value);
    if (!colour || !pattern.match(*colour).hasMatch())
        return std::nullopt;
    return colour;
}

template <typename Record, typename Convert>
std::optional<std::vector<Record>> listFromJson(const QJsonValue& answer, Convert convert)
{
    if (!answer.isArray())
        return std::nullopt;
    std::vector<Record> records;
    for (const QJsonValue& element : answer.toArray()) {
        if (auto record = convert(element))
            records.push_back(std::move(*record));
    }
    return records;
}

} // namespace

bool isFuturesMarket(const QString& source, const QString& symbol)
{
    // Unanchored, so a source such as "binance-usdm" matches.
    static const QRegularExpression futuresSource(QStringLiteral("futures|usdm|perp"),
                                                  QRegularExpression::CaseInsensitiveOption);
    return futuresSource.match(source).hasMatch() || symbol.endsWith(QLatin1String(".P"), Qt::CaseInsensitive);
}

std::optional<Instrument> instrumentFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Instrument instrument;
    instrument.canonical = textOr(object, "canonical");
    if (instrument.canonical.isEmpty())
        return std::nullopt;
    instrument.symbol = textOr(object, "symbol");
    instrument.source = textOr(object, "source");
    instrument.base = textOr(object, "base");
    instrument.quote = textOr(object, "quote");
    instrument.status = textOr(object, "status");
    const auto decimals = json::integer(object.value(QLatin1String("price_decimals")));
    // A price_decimals outside 0 to 16 leaves the default of 2.
    if (decimals && *decimals >= 0 && *decimals <= 16)
        instrument.priceDecimals = int(*decimals);
    instrument.displayTz = json::text(object.value(QLatin1String("display_tz")));
    instrument.historyFromMs = json::epochMs(object.value(QLatin1String("history_from_ms"))).value_or(0);
    instrument.futures = isFuturesMarket(instrument.source, instrument.symbol);
    instrument.book = object.value(QLatin1String("book")).toBool(false);
    // book_step is kept only when it is a number above 0.
    if (const auto step = json::number(object.value(QLatin1String("book_step"))); step && *step > 0)
        instrument.bookStep = step;
    return instrument;
}

std::optional<std::vector<Instrument>> instrumentsFromJson(const QJsonValue& answer)
{
    return listFromJson<Instrument>(answer, instrumentFromJson);
}

std::optional<double> ownPeriodMinutes(const QJsonValue& tf)
{
    if (tf.isDouble()) {
        const auto minutes = json::number(tf);
        return minutes && *minutes > 0 ? minutes : std::nullopt;
    }
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s*(m|min|h|d)?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // "15" gives 15, "4h" 240, " 1D " 1440 and "30min" 30. A count of 0 gives nothing.
    const auto match = pattern.match(tf.toString());
    if (!tf.isString() || !match.hasMatch())
        return std::nullopt;
    const double count = match.captured(1).toDouble();
    const QString unit = match.captured(2).toLower();
    const double minutes = unit == u'h' ? count * 60 : unit == u'd' ? count * 1440 : count;
    return minutes > 0 ? std::optional<double>(minutes) : std::nullopt;
}

std::optional<IndicatorDefinition> indicatorDefinitionFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    IndicatorDefinition definition;
    definition.code = textOr(object, "code");
    if (definition.code.isEmpty())
        return std::nullopt;
    // The type is trimmed and upper-cased, so " ema" becomes "EMA".
    definition.type = textOr(object, "type").trimmed().toUpper();
    definition.name = json::text(object.value(QLatin1String("name")));
    definition.periodMinutes = ownPeriodMinutes(object.value(QLatin1String("tf")));
    definition.hasPrediction = object.value(QLatin1String("has_prediction")).toBool(false);
    const QJsonObject colours = object.value(QLatin1String("colors")).toObject();
    definition.colourDark = hexColour(colours.value(QLatin1String("dark")));
    definition.colourLight = hexColour(colours.value(QLatin1String("light")));
    const auto precision = json::integer(object.value(QLatin1String("display")).toObject().value("precision"));
    // A precision outside 0 to 8 is dropped.
    if (precision && *precision >= 0 && *precision <= 8)
        definition.precision = int(*precision);
    return definition;
}

std::optional<std::vector<IndicatorDefinition>> indicatorCatalogFromJson(const QJsonValue& answer)
{
    return listFromJson<IndicatorDefinition>(answer, indicatorDefinitionFromJson);
}

} // namespace talvo::market
