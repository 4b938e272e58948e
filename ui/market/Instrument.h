#pragma once
// One instrument of `/instruments`, and the catalog's indicator definitions, as the client reads
// them.

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace talvo::market {

struct Instrument final {
    QString canonical; // "BINANCE:BTCUSDT": the `instrument` parameter of every market request
    QString symbol;
    QString source;
    QString base;
    QString quote;
    QString status; // "active", "paused", "retired" or anything else as it came
    int priceDecimals = 2;
    std::optional<QString> displayTz; // as answered; callers check the zone is valid
    qint64 historyFromMs = 0;
    bool futures = false;           // styled differently in the badge
    bool book = false;              // the instrument collects the order book
    std::optional<double> bookStep; // the book's stored price step: finite and above 0 when known
};

// A source matching futures, usdm or perp, or a symbol ending in ".P" (any case).
bool isFuturesMarket(const QString& source, const QString& symbol);

// Nothing for an element that is not an object or lacks a canonical name.
std::optional<Instrument> instrumentFromJson(const QJsonValue& value);
// The answer's instruments in order, dropping malformed elements; nothing when it is not a list.
std::optional<std::vector<Instrument>> instrumentsFromJson(const QJsonValue& answer);

struct IndicatorDefinition final {
    QString code;
    QString type; // trimmed, upper case
    std::optional<QString> name;
    std::optional<double> periodMinutes; // the indicator's own time frame, when known
    bool hasPrediction = false;
    std::optional<QString> colourDark; // "#rrggbb"
    std::optional<QString> colourLight;
    std::optional<int> precision; // 0 … 8
};

// Minutes of a definition's `tf`: a positive number, or digits with an optional unit m, min,
// h or d (any case; minutes without one). Nothing otherwise.
std::optional<double> ownPeriodMinutes(const QJsonValue& tf);
std::optional<IndicatorDefinition> indicatorDefinitionFromJson(const QJsonValue& value);
std::optional<std::vector<IndicatorDefinition>> indicatorCatalogFromJson(const QJsonValue& answer);

} // namespace talvo::market
